#pragma once
#include "bankcraft/core/QuestionStats.h"
#include "protocols/ModalRunner.h"

#include <QByteArray>
#include <QDialog>

class AppContext;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace bankcraft {

class CellTableModel;
class Tdm;

// "Статистика вопросов": how the questions of the bank were answered in the protocols of a period,
// optionally of one programme and one testing type. "Рассчитать" reads the protocols once; then the
// grid shows per question how often it was asked, its facility, the share of partial answers, the
// point-biserial r and the upper-lower D with the flags (rows to check red, too easy or too hard
// yellow), sortable by a header click; below it the options of the current question, chosen
// overall, by the best and by the worst 27% of the protocols, the key marked. The second tab lists
// the bank's questions (of the programme) never asked. Enter or a double-click opens the question
// editor on the question while the bank holds it; "Печать" shows both lists in the report preview,
// "В CSV" writes the list of the tab shown. Nothing here writes to a database. Modal, one at a time,
// freed when closed.
class TfmQuestStat : public QDialog {
    Q_OBJECT
  public:
    // Reads the programmes and testing types the protocols name; throws db::Error.
    TfmQuestStat(AppContext& ctx, Tdm& dm, QWidget* parent = nullptr);
    ~TfmQuestStat() override;

    static TfmQuestStat* instance();
    // What the main window's item does once the protocols are connected: connects the bank, then
    // shows the window modally over `parent` (through `runner` when given); a failure is reported and
    // nothing opens.
    static void showStat(AppContext& ctx, Tdm& dm, QWidget* parent, const ModalRunner& runner = {});

    // How the question editor and the report preview are shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

    QuestStatsFilter filter() const;
    void setPeriod(const QDate& from, const QDate& to);
    const QuestStats& stats() const { return m_stats; }
    QTableView* statGrid() const { return m_sgStat; }
    QTableView* optionGrid() const { return m_sgAns; }
    QTableView* neverGrid() const { return m_sgNever; }
    QTabWidget* tabs() const { return m_tabs; }

    // The actions of the buttons.
    bool calculate();
    void openQuestion();
    void print();
    void exportCsv();
    // Writes the list of the tab shown to `file`; false (and "Ошибка") when it cannot be written.
    bool writeCsv(const QString& file);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildFilters();
    QWidget* buildStatPage();
    QWidget* buildNeverPage();
    void fillLists();
    void showOptions();
    void updateButtons();
    const QuestionStat* currentStat() const;
    const BankQuestion* currentNever() const;
    void openInEditor(const QuestKey& key);
    bool neverShown() const;
    // The CSV file of the list on the tab shown.
    QByteArray shownCsv() const;

    AppContext& m_ctx;
    Tdm& m_dm;
    ModalRunner m_runner;
    QuestStats m_stats;
    QuestStatsFilter m_calculated; // the filter of the figures shown
    bool m_hasStats = false;

    QDateEdit* m_dtFrom = nullptr;
    QDateEdit* m_dtTo = nullptr;
    QComboBox* m_cbProg = nullptr;
    QComboBox* m_cbTest = nullptr;
    QLabel* m_lbTotal = nullptr;
    QTabWidget* m_tabs = nullptr;
    CellTableModel* m_statModel = nullptr;
    CellTableModel* m_ansModel = nullptr;
    CellTableModel* m_neverModel = nullptr;
    QTableView* m_sgStat = nullptr;
    QTableView* m_sgAns = nullptr;
    QTableView* m_sgNever = nullptr;
    QPlainTextEdit* m_edText = nullptr;
    QPushButton* m_bQuest = nullptr;
    QPushButton* m_bPrint = nullptr;
    QPushButton* m_bCsv = nullptr;
};

} // namespace bankcraft
