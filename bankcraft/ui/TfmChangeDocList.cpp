/*
 * Lets the user change which documents belong to one topic. A PairEditor holds the linked and
 * available lists. Each move, by double-click or Enter, goes through unlinkRow or linkRow to the
 * editor, and render then rebuilds both grids from the editor's lists. Nothing reaches the
 * database until save, which closes the dialog only when the editor's write succeeds.
 */
#include "bankcraft/ui/TfmChangeDocList.h"

#include "DbError.h"
#include "MessageService.h"
#include "bankcraft/core/BankErrors.h"
#include "bankcraft/core/Tdm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace bankcraft {

namespace {

// Column indexes shared by both grids; Count exists only in the linked grid, which is the one
// given a fourth header.
enum Column { Code, Level, Name, Count };

// The column count comes from the headers, so the available grid has three columns and the linked
// one has four.
QTableWidget* docGrid(QWidget* parent, const QString& name, const QStringList& headers) {
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid instead of moving between its cells.
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(true);
    grid->verticalHeader()->hide();
    grid->setColumnWidth(Code, 50);
    grid->setColumnWidth(Level, 35);
    grid->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    return grid;
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    return item;
}

// Rebuilds a grid from scratch for docs. withCount adds the question count and darkens rows whose
// count is above zero: a document with qCnt 2 is drawn in the Dark palette colour, one with 0 in
// the Button colour.
void fill(QTableWidget* grid, const QList<PairDoc>& docs, bool withCount) {
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor held = QApplication::palette().color(QPalette::Dark);
    grid->clearContents();
    grid->setRowCount(int(docs.size()));
    for (int r = 0; r < docs.size(); ++r) {
        const PairDoc& d = docs.at(r);
        grid->setItem(r, Code, cell(QString::number(d.key.code), right));
        grid->setItem(r, Level, cell(QString::number(d.key.level), right));
        grid->setItem(r, Name, cell(d.name));
        if (withCount)
            grid->setItem(r, Count, cell(QString::number(d.qCnt), right));
        // A document with questions in the topic cannot leave it: its row is darker.
        const QColor background = withCount && d.qCnt > 0 ? held : face;
        // Every cell of the row gets the colour; cells without an item are skipped.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c))
                item->setBackground(background);
    }
    // Rows first fit their wrapped text, then each gets 10 extra pixels, so a 24-pixel row becomes
    // 34.
    grid->resizeRowsToContents();
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowHeight(r, grid->rowHeight(r) + 10);
}

} // namespace

TfmChangeDocList::TfmChangeDocList(Tdm& dm, const TemaKey& topic, const QString& topicName, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_editor(dm, topic, topicName) {
    setObjectName(QStringLiteral("TfmChangeDocList"));
    setWindowTitle(QStringLiteral("Изменение связей \"Тема -- Документы\""));
    setModal(true);
    // The dialog is deleted when it is closed, so no pointer to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 560);

    m_sgSelDoc = docGrid(this, QStringLiteral("sgSelDoc"),
                         {QStringLiteral("Код"), QStringLiteral("Ур."),
                          QStringLiteral("Документы, уже включенные в тему: ") + topicName,
                          QStringLiteral("Заданий")});
    m_sgAllDoc = docGrid(this, QStringLiteral("sgAllDoc"),
                         {QStringLiteral("Код"), QStringLiteral("Ур."),
                          QStringLiteral("Документы, которые можно включить в текущую тему")});
    // Enter is caught by eventFilter on both grids.
    for (QTableWidget* grid : {m_sgSelDoc, m_sgAllDoc})
        grid->installEventFilter(this);
    connect(m_sgSelDoc, &QTableWidget::cellDoubleClicked, this, [this](int row) { unlinkRow(row); });
    connect(m_sgAllDoc, &QTableWidget::cellDoubleClicked, this, [this](int row) { linkRow(row); });

    auto* save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("bSave"));
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setObjectName(QStringLiteral("bExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {save, exit}) {
        // No button becomes an auto-default, so Enter is left to the grids rather than pressing a
        // button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(save, &QPushButton::clicked, this, &TfmChangeDocList::save);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sgSelDoc, 1);
    layout->addWidget(m_sgAllDoc, 1);
    layout->addLayout(buttons);
    render();
}

void TfmChangeDocList::render() {
    fill(m_sgSelDoc, m_editor.linked(), true);
    fill(m_sgAllDoc, m_editor.available(), false);
}

void TfmChangeDocList::unlinkRow(int row) {
    // currentRow is -1 when nothing is selected; that row and rows past the list are ignored.
    if (row < 0 || row >= m_editor.linked().size())
        return;
    // The editor can refuse to unlink a document; then only a message is shown and the grids stay
    // as they are.
    if (!m_editor.unlink(row)) {
        m_dm.messages().information(QStringLiteral("Внимание"), PairEditor::RefusalText);
        return;
    }
    render();
}

void TfmChangeDocList::linkRow(int row) {
    if (row < 0 || row >= m_editor.available().size())
        return;
    m_editor.link(row);
    render();
}

void TfmChangeDocList::save() {
    try {
        // On a db::Error the failure is reported and the dialog stays open with its unsaved
        // changes.
        m_editor.save();
    } catch (const db::Error& e) {
        reportWriteFailure(m_dm.messages(), e);
        return;
    }
    accept();
}

bool TfmChangeDocList::eventFilter(QObject* watched, QEvent* event) {
    // Enter moves the current row as a double-click does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_sgSelDoc) {
                unlinkRow(m_sgSelDoc->currentRow());
                return true;
            }
            if (watched == m_sgAllDoc) {
                linkRow(m_sgAllDoc->currentRow());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace bankcraft
