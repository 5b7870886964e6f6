#pragma once
#include "protocols/DueList.h"
#include "protocols/ModalRunner.h"

#include <QDialog>
#include <memory>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace protocols {

class DueListModel;

// "Сроки проверки знаний": who is due for a knowledge check, from every employee's latest protocol
// per programme (or card set) and testing type. Filters by period ("Просрочено", "В ближайшие N
// дней", "Все"), enterprise, position, programme and a part of the name; overdue rows red, rows due
// within the period yellow; on request also the employees of the personnel list never tested.
// Enter or a double-click opens the row's latest protocol in the viewer; "Печать" shows the list in
// the report preview (print, PDF, HTML, ODT), "В CSV" writes it for a spreadsheet. Nothing here
// writes to a database. Modal, one at a time, freed when closed.
class TfmDueList : public QDialog {
    Q_OBJECT
  public:
    // Reads the protocols; throws db::Error when they cannot be read.
    explicit TfmDueList(AppContext& ctx, QWidget* parent = nullptr);
    ~TfmDueList() override;

    static TfmDueList* instance();
    // What the main windows' item does: makes sure of the protocol database, then shows the list
    // modally over `parent` (through `runner` when given). An open list is only raised; a failure is
    // reported and nothing opens.
    static void showList(AppContext& ctx, QWidget* parent, const ModalRunner& runner = {});

    // How the protocol viewer and the report preview are shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

    const DueList& list() const { return *m_list; }
    DueFilter filter() const;
    QDate today() const { return m_today; }
    // The rows shown, in the list's own order (before any header click).
    const QList<DueRow>& shownRows() const;
    QTableView* grid() const { return m_sgDue; }

    // The actions of the buttons.
    void openCurrent();
    void print();
    void exportCsv();
    // Writes the rows shown to `file`; false (and "Ошибка") when it cannot be written.
    bool writeCsv(const QString& file);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildFilters();
    void applyFilter();
    void fillChoices();
    void untestedToggled(bool on);
    const DueRow* currentRow() const;
    void updateButtons();

    AppContext& m_ctx;
    QDate m_today;
    std::unique_ptr<DueList> m_list;
    ModalRunner m_runner;

    DueListModel* m_model = nullptr;
    QRadioButton* m_rbOverdue = nullptr;
    QRadioButton* m_rbSoon = nullptr;
    QRadioButton* m_rbAll = nullptr;
    QSpinBox* m_seDays = nullptr;
    QLabel* m_lbDays = nullptr;
    QComboBox* m_cbFirm = nullptr;
    QComboBox* m_cbPost = nullptr;
    QComboBox* m_cbProg = nullptr;
    QLineEdit* m_edName = nullptr;
    QCheckBox* m_cbUntested = nullptr;
    QTableView* m_sgDue = nullptr;
    QLabel* m_lbCount = nullptr;
    QPushButton* m_bOpen = nullptr;
    QPushButton* m_bPrint = nullptr;
    QPushButton* m_bCsv = nullptr;
};

} // namespace protocols
