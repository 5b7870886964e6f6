/*
 * Lists the protocols of the protocol database in a read-only grid and hands a chosen protocol
 * code to TfmProtView or, in bankcraft, the selected codes to ProtocolDb for deletion. The program
 * kind fixed at construction picks the list's SQL, the grid's selection mode and whether a delete
 * button exists. showList is the way in: it raises a list that is already open instead of making a
 * second one, runs a new list modally and deletes it afterwards. After a deletion the row set is
 * closed and read again through openList, which leaves the last row current.
 */
#include "protocols/TfmProtList.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "RowSet.h"
#include "protocols/ProtocolData.h"
#include "protocols/TfmProtView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace protocols {

namespace {

// Set at the end of the constructor; the QPointer reads null once the list is deleted.
QPointer<TfmProtList> g_instance;

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

QList<GridColumn> listColumns() {
    // Codes, dates, marks and counts fit their content; the programme's name takes the rest.
    return {{QStringLiteral("PROTCODE"), QStringLiteral("Код"), 0, kRight, false, {}},
            {QStringLiteral("CURDATE"), QStringLiteral("Дата"), 0, kLeft, false,
             [](const QVariant& v) { return Format::dateTime(v); }},
            {QStringLiteral("FIO"), QStringLiteral("ФИО"), 0, kLeft, false, {}},
            // Rounded for the list only: the protocol keeps its mark as it was scored.
            {QStringLiteral("MARK"), QStringLiteral("Оценка"), 0, kRight, false,
             [](const QVariant& v) { return Format::listMark(v); }},
            {QStringLiteral("TESTNAME"), QStringLiteral("Тип теста"), 150, kLeft, false, {}},
            {QStringLiteral("PROGNAME"), QStringLiteral("Программа"), 200, kLeft, false, {}},
            {QStringLiteral("TESTTIME"), QStringLiteral("Время"), 0, kRight, false,
             [](const QVariant& v) { return Format::value(v); }},
            {QStringLiteral("QUESTCNT"), QStringLiteral("Всего вопр"), 0, kRight, false, {}}};
}

// Auto-default is off, so no button becomes the dialog's default and is pressed by Enter.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfmProtList::TfmProtList(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_bankcraft(ctx.program() == ProgramKind::Bankcraft) {
    setObjectName(QStringLiteral("TfmProtList"));
    setWindowTitle(QStringLiteral("Протоколы"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    // Adds a maximize button, which a dialog's default frame does not have.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 640);

    db::Connection& prot = ctx.DB_Prot();
    if (!prot.isOpen())
        prot.open();
    // The row set has no delete SQL: protocols are removed only through
    // ProtocolDb::deleteProtocols.
    m_rows = std::make_unique<RowSet>(
        prot.defaultTransaction(),
        RowSetSql{m_bankcraft ? ProtocolSql::ListBankcraft : ProtocolSql::ListTestdesk,
                  {},
                  {},
                  {},
                  {QStringLiteral("PROTCODE")},
                  {},
                  {}},
        &ctx.messages());

    m_grid = new DataGrid(*m_rows, listColumns(), this);
    m_grid->setObjectName(QStringLiteral("sgProt"));
    m_grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only bankcraft allows several rows to be selected, which selectedCodes and deleteClicked
    // read.
    if (m_bankcraft)
        m_grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setStretchColumn(QStringLiteral("PROGNAME"));
    // Enter or a double-click opens the protocol of the row.
    connect(m_grid, &DataGrid::rowChosen, this, &TfmProtList::openCurrent);

    m_bSelect = button("bSelect", QStringLiteral("Выбрать"), this);
    m_bExit = button("bExit", QStringLiteral("Выход"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_bSelect);
    if (m_bankcraft) {
        m_bDel = button("bDel", QStringLiteral("Удалить"), this);
        buttons->addWidget(m_bDel);
        connect(m_bDel, &QPushButton::clicked, this, &TfmProtList::deleteClicked);
    }
    buttons->addStretch();
    buttons->addWidget(m_bExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_bSelect, &QPushButton::clicked, this, &TfmProtList::selectClicked);
    connect(m_bExit, &QPushButton::clicked, this, &QDialog::close);

    // The list is read in the constructor, so a read error throws out of it and showList reports
    // it.
    openList();
    g_instance = this;
}

TfmProtList::~TfmProtList() {
    // The grid reads the row set until it is gone: it goes first.
    delete m_grid;
}

TfmProtList* TfmProtList::instance() {
    return g_instance.data();
}

// A list that is already open is raised and activated instead of a second one being made.
void TfmProtList::showList(AppContext& ctx, QWidget* parent, const ModalRunner& runner) {
    if (TfmProtList* open = instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // When the protocol database cannot be connected nothing is shown.
    if (!ensureConnected(ctx, DbKind::Prot))
        return;
    QPointer<TfmProtList> list;
    try {
        list = new TfmProtList(ctx, parent);
    } catch (const db::Error& e) {
        ctx.messages().error(QStringLiteral("Ошибка"), e.message());
        return;
    }
    // The list may delete itself while closing, through WA_DeleteOnClose; the QPointer tells
    // whether it still has to be closed and deleted here.
    runModal(runner, *list);
    if (list) {
        list->close();
        delete list.data();
    }
}

void TfmProtList::openList() {
    m_rows->open();
    // last() makes the final row current, which the list's order makes the newest protocol.
    m_rows->last();
    // In bankcraft only what the user selects is deleted: the newest row is current, not selected.
    if (m_bankcraft)
        m_grid->view()->selectionModel()->clearSelection();
}

QList<int> TfmProtList::selectedCodes() const {
    // The view shows a sort/filter proxy over the grid's model, so each selected row is mapped
    // twice: through the proxy to the grid's model and through sourceIndex to a row of the row
    // set; a negative index is skipped. Sorting the indexes gives list order whatever the click
    // order: selecting rows 7 and then 2 returns the codes of rows 2 and 7.
    const auto* proxy = static_cast<const QSortFilterProxyModel*>(m_grid->view()->model());
    QList<int> indexes;
    for (const QModelIndex& i : m_grid->view()->selectionModel()->selectedRows()) {
        const int source = m_grid->model()->sourceIndex(proxy->mapToSource(i).row());
        if (source >= 0)
            indexes << source;
    }
    std::sort(indexes.begin(), indexes.end());
    QList<int> codes;
    for (int i : indexes)
        codes << m_rows->rows().at(i).integer(QStringLiteral("PROTCODE"));
    return codes;
}

// bankcraft opens the first selected protocol in list order, not the current row, and does nothing
// with no selection; testdesk opens the current row, and code stays 0 when no row is current.
void TfmProtList::selectClicked() {
    int code = 0;
    if (m_bankcraft) {
        const QList<int> codes = selectedCodes();
        if (codes.isEmpty())
            return;
        code = codes.first();
    } else if (m_rows->currentIndex() >= 0) {
        code = m_rows->value(QStringLiteral("PROTCODE")).toInt();
    }
    TfmProtView::showProtocol(m_ctx, code, TfmProtView::Mode::Full, this, m_viewerRunner);
}

void TfmProtList::openCurrent() {
    if (m_rows->currentIndex() < 0)
        return;
    TfmProtView::showProtocol(m_ctx, m_rows->value(QStringLiteral("PROTCODE")).toInt(), TfmProtView::Mode::Full,
                              this, m_viewerRunner);
}

// Example: three rows selected ask "Удалить выбранные протоколы (3)?", and only a yes deletes
// them.
void TfmProtList::deleteClicked() {
    if (!m_bankcraft)
        return;
    const QList<int> codes = selectedCodes();
    if (codes.isEmpty())
        return;
    // Protocols are the signed record of a test: nothing goes without the examiner's word.
    if (!m_ctx.messages().ask(QStringLiteral("Внимание!"),
                              QStringLiteral("Удалить выбранные протоколы (%1)?").arg(codes.size())))
        return;
    // The row set is closed before the deletion and read again only afterwards.
    m_rows->close();
    try {
        ProtocolDb::deleteProtocols(m_ctx.DB_Prot(), codes);
    } catch (const db::Error&) {
        // Only a general text is shown here, not the database's own message.
        m_ctx.messages().error(QStringLiteral("Ошибка"), QStringLiteral("Ошибка при удалении"));
    }
    // Read again whether the deletion went through or was rolled back, so the list shows what the
    // database holds.
    try {
        openList();
    } catch (const db::Error& e) {
        m_ctx.messages().error(QStringLiteral("Ошибка"), e.message());
    }
}

// Closing the rows ends the list's read before the dialog is deleted on close.
void TfmProtList::closeEvent(QCloseEvent* event) {
    m_rows->close();
    QDialog::closeEvent(event);
}

} // namespace protocols
