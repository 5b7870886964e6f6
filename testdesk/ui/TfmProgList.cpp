/*
 * Builds the modal programme picker over the question bank. A RowSet runs kProgSelect and a
 * DataGrid shows it. A RecordSearch finds a key and makes the matching loaded row current, and
 * choosing copies the current row's code, level and name into the caller's ProgrammeChoice before
 * accepting. The dialog owns the RowSet, while the grid, search and buttons are Qt children.
 * closeEvent closes the search and then the rows.
 */
#include "testdesk/ui/TfmProgList.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace testdesk {

namespace {

// The subquery counts QuestProg rows matching both ProgCode and ProgLevel, so one code at two
// levels gives two rows with separate counts, ordered by ProgNum.
const QString kProgSelect = QStringLiteral(
    "Select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel, (Select COUNT(*) from QuestProg where "
    "QuestProg.ProgCode= p.ProgCode AND QuestProg.ProgLevel= p.ProgLevel) as qCnt from Programm p GROUP BY "
    "p.ProgNum, p.ProgCode, p.ProgName, p.ProgLevel Order By p.ProgNum");

// Columns are named by field, so this order (code, level, number, name, count) sets the display
// and need not follow the query's select list.
QList<GridColumn> progColumns() {
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Codes and counts fit their content; the programme's name takes the rest of the width.
    return {{QStringLiteral("PROGCODE"), QStringLiteral("Код"), 0, right, false, {}},
            {QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 0, right, false, {}},
            {QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 0, right, false, {}},
            {QStringLiteral("PROGNAME"),
             QStringLiteral("Программа"),
             0,
             Qt::AlignLeft | Qt::AlignVCenter,
             false,
             {}},
            {QStringLiteral("QCNT"), QStringLiteral("Заданий"), 0, right, false, {}}};
}

} // namespace

TfmProgList::TfmProgList(AppContext& ctx, ProgrammeChoice* choice, QWidget* parent)
    : QDialog(parent), m_choice(choice) {
    setObjectName(QStringLiteral("TfmProgList"));
    setWindowTitle(QStringLiteral("Справочник программ"));
    setModal(true);
    // The dialog deletes itself once closed, so the ProgrammeChoice it writes through m_choice
    // must outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 560);

    // The connection comes from AppContext; it is opened here only if closed, and is left open
    // afterwards.
    db::Connection& bank = ctx.DB_BTZ();
    if (!bank.isOpen())
        bank.open();
    db::Transaction& tr = bank.defaultTransaction();
    // The rows read through the connection's default transaction, the same transaction the record
    // search is given below.
    m_rows = std::make_unique<RowSet>(
        tr, RowSetSql{kProgSelect, {}, {}, {}, {"PROGCODE", "PROGLEVEL"}, {}, {}}, &ctx.messages());

    m_grid = new DataGrid(*m_rows, progColumns(), this);
    m_grid->setObjectName(QStringLiteral("sgProg"));
    m_grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setStretchColumn(QStringLiteral("PROGNAME"));
    // Enter or a double-click on a programme chooses it, as "Выбрать" does.
    connect(m_grid, &DataGrid::rowChosen, this, &TfmProgList::selectClicked);

    auto* buttons = new QHBoxLayout;
    const SearchButtons search = SearchButtons::create(this);
    buttons->addWidget(search.find);
    buttons->addWidget(search.prev);
    buttons->addWidget(search.counter);
    buttons->addWidget(search.next);
    buttons->addStretch();
    const bool bankcraft = ctx.program() == ProgramKind::Bankcraft;
    auto* select =
        new QPushButton(bankcraft ? QStringLiteral("Выбрать") : QStringLiteral("Выбрать / Выход"), this);
    select->setObjectName(QStringLiteral("bSelect"));
    buttons->addWidget(select);
    connect(select, &QPushButton::clicked, this, &TfmProgList::selectClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    m_search = new RecordSearch(searchConfig(SearchInstance::Programmes), tr, ctx.messages(), this);
    // Linear scan of the loaded rows: the first row that rowMatchesKey accepts becomes current and
    // the locator reports true. With no match it returns false and the current row stays where it
    // was.
    m_search->setLocators({[this](const QVariantMap& key) {
        for (int i = 0; i < m_rows->count(); ++i)
            if (rowMatchesKey(m_rows->rows().at(i), key)) {
                m_rows->setCurrentIndex(i);
                return true;
            }
        return false;
    }});
    SearchButtons::bind(this, *m_search);

    // In bankcraft leaving the picker without "Выбрать" means no programme.
    if (bankcraft && m_choice)
        m_choice->ProgCode = -1;
    // The rows are opened last, after the grid, the search and the default choice are in place.
    m_rows->open();
}

TfmProgList::~TfmProgList() {
    // The grid reads the rows until it is gone, and the rows go before the dialog's children.
    delete m_grid;
}

// Without a ProgrammeChoice this only accepts. An empty list sets ProgCode to -1 and leaves level
// and name as they were. Otherwise the current row is copied, e.g. code 12, level 2 gives ProgCode
// 12, ProgLevel 2 and that row's name.
void TfmProgList::selectClicked() {
    if (m_choice) {
        if (m_rows->isEmpty()) {
            m_choice->ProgCode = -1;
        } else {
            const db::Row& row = m_rows->current();
            m_choice->ProgCode = row.integer(QStringLiteral("PROGCODE"));
            m_choice->ProgLevel = row.integer(QStringLiteral("PROGLEVEL"));
            m_choice->ProgName = row.text(QStringLiteral("PROGNAME"));
        }
    }
    accept();
}

// Releases the search and then the row set before the base handler processes the close.
void TfmProgList::closeEvent(QCloseEvent* event) {
    m_search->close();
    m_rows->close();
    QDialog::closeEvent(event);
}

} // namespace testdesk
