/*
 * Lists the pending test runs found in RunJournal's default directory and acts on the selected
 * one. A finished run's protocol is written with ProtocolWriter, an interrupted run is resumed in
 * TfmTesting, or the run's journal is removed. m_runs is the snapshot behind the table. Each
 * action reopens the journal from the run's folder and ends with reload, so rows and button states
 * follow the journals on disk. A file-level QPointer holds the most recently constructed window
 * for instance().
 */
#include "testdesk/ui/TfmRunList.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "MessageService.h"
#include "RussianText.h"
#include "protocols/TfmProtView.h"
#include "testdesk/ui/TfmTesting.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace testdesk {

namespace {

// A QPointer clears itself when the window is destroyed, so instance() returns null once the
// dialog has closed and deleted itself.
QPointer<TfmRunList> g_instance;

const QString kError = QStringLiteral("Ошибка");

// Columns comes last, so it equals the number of columns (six) and sizes the table.
enum Column { ColDate, ColFio, ColType, ColProg, ColCount, ColState, Columns };

// With autoDefault off, no button becomes the dialog's default and takes Enter; Enter on the table
// goes to eventFilter instead.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Cells can be selected but have no editable flag.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// Any state other than Finished is shown as interrupted, with the remaining time formatted by
// clockText.
QString runStateText(const RunRecord& run) {
    if (run.state == RunRecord::State::Finished)
        return QStringLiteral("окончен, протокол не записан");
    return QStringLiteral("прерван, осталось ") + clockText(run.remainingSeconds());
}

// Each new window replaces the previous one as the instance returned by instance().
TfmRunList::TfmRunList(AppContext& ctx, TestContext& tc, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_tc(tc) {
    g_instance = this;
    setObjectName(QStringLiteral("TfmRunList"));
    setWindowTitle(QStringLiteral("Незаписанные протоколы"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 360);

    m_sgRuns = new QTableWidget(0, Columns, this);
    m_sgRuns->setObjectName(QStringLiteral("sgRuns"));
    m_sgRuns->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("ФИО"),
                                         QStringLiteral("Тип тестирования"), QStringLiteral("Программа / билет"),
                                         QStringLiteral("Вопросов"), QStringLiteral("Состояние")});
    m_sgRuns->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sgRuns->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sgRuns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sgRuns->setTabKeyNavigation(false);
    m_sgRuns->verticalHeader()->hide();
    // The FIO column takes whatever width the fixed columns leave.
    m_sgRuns->horizontalHeader()->setSectionResizeMode(ColFio, QHeaderView::Stretch);
    m_sgRuns->setColumnWidth(ColDate, 120);
    m_sgRuns->setColumnWidth(ColType, 160);
    m_sgRuns->setColumnWidth(ColProg, 160);
    m_sgRuns->setColumnWidth(ColCount, 70);
    m_sgRuns->setColumnWidth(ColState, 200);
    // The filter lets eventFilter see key presses on the table before the table handles them.
    m_sgRuns->installEventFilter(this);
    connect(m_sgRuns, &QTableWidget::cellDoubleClicked, this, [this] { chooseCurrent(); });
    // The buttons follow the current row, so they are re-enabled on every row change.
    connect(m_sgRuns, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });

    m_bRecord = button("bRecord", QStringLiteral("Записать"), this);
    m_bResume = button("bResume", QStringLiteral("Продолжить"), this);
    m_bDelete = button("bDelete", QStringLiteral("Удалить"), this);
    QPushButton* exit = button("bExit", QStringLiteral("Выход"), this);
    connect(m_bRecord, &QPushButton::clicked, this, &TfmRunList::recordCurrent);
    connect(m_bResume, &QPushButton::clicked, this, &TfmRunList::resumeCurrent);
    connect(m_bDelete, &QPushButton::clicked, this, &TfmRunList::deleteCurrent);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_bRecord);
    buttons->addWidget(m_bResume);
    buttons->addWidget(m_bDelete);
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sgRuns, 1);
    layout->addLayout(buttons);
    // The rows are filled last, because reload calls updateButtons, which needs the buttons made
    // above.
    reload();
}

TfmRunList::~TfmRunList() = default;

TfmRunList* TfmRunList::instance() {
    return g_instance.data();
}

// Keeps the current row index, clamped to the new list. For example, with row 3 of 4 current and
// that run gone, the list has 3 runs and row min(3, 2) = 2 becomes current. With no current row,
// max makes it 0. An empty list sets no current cell.
void TfmRunList::reload() {
    const int row = std::max(m_sgRuns->currentRow(), 0);
    m_runs = RunJournal::pending(RunJournal::defaultDirectory());
    m_sgRuns->setRowCount(int(m_runs.size()));
    for (int r = 0; r < m_runs.size(); ++r) {
        const RunRecord& run = m_runs[r].record;
        const TestContext& c = run.context;
        m_sgRuns->setItem(r, ColDate, cell(ru::dateTime(run.testDate)));
        m_sgRuns->setItem(r, ColFio, cell(c.FIO));
        m_sgRuns->setItem(r, ColType, cell(c.TestName));
        // A card run shows its card's name, and any other run shows its programme.
        m_sgRuns->setItem(r, ColProg, cell(c.CardMode ? c.QCardName : c.ProgName));
        m_sgRuns->setItem(r, ColCount, cell(QString::number(run.quests.size())));
        m_sgRuns->setItem(r, ColState, cell(runStateText(run)));
    }
    if (!m_runs.isEmpty())
        m_sgRuns->setCurrentCell(std::min(row, int(m_runs.size()) - 1), ColFio);
    updateButtons();
}

// The pointer refers into m_runs and is valid only until the next reload replaces the list.
const RunJournal::Pending* TfmRunList::current() const {
    const int row = m_sgRuns->currentRow();
    return row >= 0 && row < m_runs.size() ? &m_runs[row] : nullptr;
}

// Record needs a Finished run, Resume a Running one, and Delete any run. A run in another state
// can only be deleted.
void TfmRunList::updateButtons() {
    const RunJournal::Pending* run = current();
    m_bRecord->setEnabled(run && run->record.state == RunRecord::State::Finished);
    m_bResume->setEnabled(run && run->record.state == RunRecord::State::Running);
    m_bDelete->setEnabled(run != nullptr);
}

// Returns null when no row is current. If the journal cannot be opened, the error is shown and the
// list is reloaded from disk.
std::unique_ptr<RunJournal> TfmRunList::openCurrent() {
    const RunJournal::Pending* run = current();
    if (!run)
        return nullptr;
    QString error;
    std::unique_ptr<RunJournal> journal = RunJournal::open(run->folder, &error);
    if (!journal) {
        m_ctx.messages().error(kError, error);
        reload();
    }
    return journal;
}

// Checks the state, makes sure the protocol database is connected, opens the journal and restores
// the run's pictures into the picture cache. Only then does it write. The writer is given a
// callback that saves the journal.
void TfmRunList::recordCurrent() {
    const RunJournal::Pending* run = current();
    if (!run || run->record.state != RunRecord::State::Finished)
        return;
    if (!ensureConnected(m_ctx, DbKind::Prot))
        return;
    std::unique_ptr<RunJournal> journal = openCurrent();
    if (!journal)
        return;
    RunRecord& r = journal->record();
    journal->restorePictures(r.quests, m_ctx.pictureCacheDir());
    ProtocolWriter writer(m_ctx.DB_Prot(), m_writerHook);
    const ProtocolResult result = writer.record(r.context, r.quests, ProtocolRun{r.testDate, r.nextDate, r.elapsedSeconds},
                                                r.protCode, [&journal] { journal->save(); });
    // On failure the journal is neither removed nor changed here, so the run stays listed for
    // another try.
    if (!result.ok()) {
        m_ctx.messages().error(kError, QStringLiteral("Протокол не записан; тестирование остаётся в списке.\r\n") +
                                           result.error);
        return;
    }
    // The journal is removed and released before the directory is read again, so the recorded run
    // drops out of the list.
    journal->remove();
    journal.reset();
    reload();
    // The new protocol is shown briefly, using the code the writer returned.
    protocols::TfmProtView::showProtocol(m_ctx, result.protCode, protocols::TfmProtView::Mode::Short, this,
                                         m_runner);
}

// Ownership of the journal passes to TfmTesting. The QPointer covers a run that deletes itself,
// and the list is reloaded afterwards because the run may have ended or still be pending.
void TfmRunList::resumeCurrent() {
    const RunJournal::Pending* run = current();
    if (!run || run->record.state != RunRecord::State::Running)
        return;
    std::unique_ptr<RunJournal> journal = openCurrent();
    if (!journal)
        return;
    QPointer<TfmTesting> testing = new TfmTesting(m_ctx, m_tc, std::move(journal), this);
    testing->setModalRunner(m_runner);
    testing->setWriterHook(m_writerHook);
    runModal(m_runner, *testing);
    delete testing.data();
    reload();
}

// Asks by the employee's name before removing. If the journal cannot be opened, openCurrent has
// already reported it, and the list is reloaded either way.
void TfmRunList::deleteCurrent() {
    const RunJournal::Pending* run = current();
    if (!run)
        return;
    const QString text = QStringLiteral("Удалить тестирование \"%1\" без протокола? Ответы будут потеряны.")
                             .arg(run->record.context.FIO);
    if (!m_ctx.messages().ask(QStringLiteral("Внимание!"), text))
        return;
    if (std::unique_ptr<RunJournal> journal = openCurrent())
        journal->remove();
    reload();
}

void TfmRunList::chooseCurrent() {
    const RunJournal::Pending* run = current();
    if (!run)
        return;
    // Any run that is not Finished is passed to resumeCurrent, which ignores states other than
    // Running.
    if (run->record.state == RunRecord::State::Finished)
        recordCurrent();
    else
        resumeCurrent();
}

// Return and Enter on the table are consumed here and act on the current row; every other event
// goes on to the base filter.
bool TfmRunList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sgRuns && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace testdesk
