/*
 * Lists the bank's programmes with their question counts and unloads the marked ones into a new
 * database file. The constructor opens the bank connection if needed, then builds a read-only row
 * set over the programme query and a sortable, multi-select grid over it. copyClicked collects the
 * marked codes, asks for a file and hands both to exportBankTo with a progress window.
 */
#include "bankcraft/ui/TfmDBCopy.h"

#include "bankcraft/core/AdminActions.h"
#include "bankcraft/core/BankCopy.h"
#include "bankcraft/ui/TfmMessage.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "MessageService.h"
#include "RowSet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace bankcraft {

namespace {

// A programme's questions are counted by its code, as the export takes programmes by code.
const QString kProgramm = QStringLiteral(
    "Select p.ProgCode, p.ProgNum, p.ProgName, (Select COUNT(*) from QuestProg where QuestProg.ProgCode= "
    "p.ProgCode) as qCnt from Programm p GROUP BY p.ProgNum, p.ProgCode, p.ProgName Order By p.ProgNum");

QList<GridColumn> columns() {
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60, right, false, {}},
            {QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 60, right, false, {}},
            {QStringLiteral("PROGNAME"),
             QStringLiteral("Программа"),
             0,
             Qt::AlignLeft | Qt::AlignVCenter,
             false,
             {}},
            {QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70, right, false, {}}};
}

} // namespace

TfmDBCopy::TfmDBCopy(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TfmDBCopy"));
    setWindowTitle(QStringLiteral("Выгрузка базы данных"));
    setModal(true);
    resize(800, 565);
    setMinimumSize(800, 565);

    // The row set below is built on this connection's default transaction, so the connection is
    // opened first.
    db::Connection& bank = ctx.DB_BTZ();
    if (!bank.isOpen())
        bank.open();
    m_rows = std::make_unique<RowSet>(bank.defaultTransaction(),
                                      RowSetSql{kProgramm, {}, {}, {}, {QStringLiteral("PROGCODE")}, {}, {}},
                                      &ctx.messages());
    m_grid = new DataGrid(*m_rows, columns(), this);
    m_grid->setObjectName(QStringLiteral("sgProg"));
    QTableView* view = m_grid->view();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Extended selection lets several programmes be marked at once with Ctrl and Shift.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSortingEnabled(true);
    // Marked rows are drawn in LevelColours::Focused with black text.
    QPalette marked = view->palette();
    marked.setColor(QPalette::Highlight, LevelColours::Focused);
    marked.setColor(QPalette::HighlightedText, Qt::black);
    view->setPalette(marked);

    m_allQuestions = new QCheckBox(QStringLiteral("все вопросы"), this);
    m_allQuestions->setObjectName(QStringLiteral("cbAllQuestions"));
    auto* copy = new QPushButton(QStringLiteral("Выгрузить"), this);
    copy->setObjectName(QStringLiteral("bCopy"));
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setObjectName(QStringLiteral("bExit"));
    connect(copy, &QPushButton::clicked, this, &TfmDBCopy::copyClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_allQuestions);
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    // The query runs only once the grid is in place; a db::Error raised here leaves the
    // constructor.
    m_rows->open();
}

// Members are destroyed before the QDialog base deletes its children, so without this the grid
// would outlive m_rows.
TfmDBCopy::~TfmDBCopy() {
    // The grid reads the rows until it is gone.
    delete m_grid;
}

// Only a direct child of owner is reused; with no owner, a new parentless window is made on every
// call.
void TfmDBCopy::showWindow(AppContext& ctx, QWidget* owner, const ModalRunner& runner) {
    auto* window = owner ? owner->findChild<TfmDBCopy*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window)
        window = new TfmDBCopy(ctx, owner);
    runModal(runner, *window);
}

// Walks the rows of the model the view shows, so the codes come in the order on screen, and reads
// the PROGCODE cell of each marked row in its edit role.
QList<int> TfmDBCopy::markedCodes() const {
    const QTableView* view = m_grid->view();
    const QAbstractItemModel* shown = view->model();
    const int code = m_grid->model()->columnOf(QStringLiteral("PROGCODE"));
    QList<int> codes;
    for (int r = 0; r < shown->rowCount(); ++r)
        if (view->selectionModel()->isRowSelected(r, QModelIndex()))
            codes << shown->index(r, code).data(Qt::EditRole).toInt();
    return codes;
}

void TfmDBCopy::copyClicked() {
    const QList<int> codes = markedCodes();
    // With no programme marked, only a message is shown.
    if (codes.isEmpty()) {
        m_ctx.messages().information(QStringLiteral("Внимание"),
                                     QStringLiteral("Выберите программы для копирования"));
        return;
    }
    const QString file = m_ctx.messages().saveFile(this, m_ctx.StartDir, QStringLiteral("Файлы БД|*.fdb"),
                                                   QStringLiteral("fdb"));
    // An empty file name stops the export.
    if (file.isEmpty())
        return;
    WindowProgress progress(this);
    // The codes go in as a set, so duplicates collapse; the checkbox decides whether every
    // question of the bank goes with them.
    exportBankTo(
        m_ctx, file,
        ExportChoice::ofProgrammes(QSet<int>(codes.cbegin(), codes.cend()), m_allQuestions->isChecked()),
        progress);
}

} // namespace bankcraft
