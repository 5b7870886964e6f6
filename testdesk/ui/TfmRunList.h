#pragma once
#include "protocols/ModalRunner.h"
#include "testdesk/core/ProtocolWriter.h"
#include "testdesk/core/RunJournal.h"
#include "testdesk/core/TestContext.h"

#include <QDialog>

class AppContext;
class QPushButton;
class QTableWidget;

namespace testdesk {

// "Незаписанные протоколы": the test runs of this user that have no protocol yet, from their
// journals. A finished run whose protocol could not be written ("Записать позже", or a failure while
// writing) is recorded with "Записать" once the protocol database is back; a run cut short by a crash
// or a power loss goes on with "Продолжить" with the time it had left; "Удалить" gives a run up,
// after a question. Enter or a double click does what the row's run needs. Runs held by a window of
// another running program are not listed. Modal, one at a time, freed when closed.
class TfmRunList : public QDialog {
    Q_OBJECT
  public:
    // `tc` is the program's testing context, handed on to a resumed run.
    TfmRunList(AppContext& ctx, TestContext& tc, QWidget* parent = nullptr);
    ~TfmRunList() override;

    static TfmRunList* instance();

    // How the resumed run and the protocol viewer are shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }
    // What the protocol writer does at its stages (tests make the database fail there).
    void setWriterHook(ProtocolWriter::StageHook hook) { m_writerHook = std::move(hook); }

    const QList<RunJournal::Pending>& runs() const { return m_runs; }
    QTableWidget* grid() const { return m_sgRuns; }

    // Reads the journals again, keeping the current row where it can.
    void reload();
    // The buttons' actions on the current row.
    void recordCurrent();
    void resumeCurrent();
    void deleteCurrent();
    // Enter or a double click: record a finished run, resume one cut short.
    void chooseCurrent();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const RunJournal::Pending* current() const;
    std::unique_ptr<RunJournal> openCurrent();
    void updateButtons();

    AppContext& m_ctx;
    TestContext& m_tc;
    ModalRunner m_runner;
    ProtocolWriter::StageHook m_writerHook;
    QList<RunJournal::Pending> m_runs;

    QTableWidget* m_sgRuns = nullptr;
    QPushButton* m_bRecord = nullptr;
    QPushButton* m_bResume = nullptr;
    QPushButton* m_bDelete = nullptr;
};

// The state of a run as the list shows it: "окончен, протокол не записан" or "прерван, осталось 12:34".
QString runStateText(const RunRecord& run);

} // namespace testdesk
