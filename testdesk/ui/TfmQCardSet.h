#pragma once
#include "protocols/ModalRunner.h"
#include "testdesk/ui/TfmLessons.h"

#include <QDialog>
#include <memory>

class AppContext;
class DataGrid;
class QLabel;
class RecordSearch;
class RowSet;

namespace testdesk {

class RandomSource;
class TestDates;
struct TestContext;

// "Выбор комплекта билетов": a test on a question card. The examiner chooses the testing type and the
// employee afresh (those of an earlier test are forgotten when the window opens) and a card set;
// "Тестирование" draws one card of the set, each equally likely, and runs it as a test whose protocol
// records the card instead of a programme. The next-date controls follow the testing type; the next
// date follows the test date until it is set by hand. Closed by any means, the window is destroyed
// and closes the card-set list.
class TfmQCardSet : public QDialog {
    Q_OBJECT
  public:
    // `cardSets` is the data module's list, opened by the caller; the pickers make the testing type's
    // and the employee's choice in the testing context.
    TfmQCardSet(AppContext& ctx, TestContext& tc, RowSet& cardSets, TfmLessons::Pickers pickers,
                QWidget* parent = nullptr);
    ~TfmQCardSet() override;

    // How the test run (and what it opens) is shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }
    // The generator that draws the card; the system's by default.
    void setRandomSource(std::unique_ptr<RandomSource> random);

    RowSet& rows() const { return m_rows; }
    DataGrid* grid() const { return m_grid; }
    RecordSearch& search() const { return *m_search; }

    void chooseTestType();
    void choosePerson();
    // "Тестирование".
    void launch();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildTop();
    void showTestingType();

    AppContext& m_ctx;
    TestContext& m_tc;
    RowSet& m_rows;
    TfmLessons::Pickers m_pickers;
    ModalRunner m_runner;
    std::unique_ptr<RandomSource> m_random;

    DataGrid* m_grid = nullptr;
    RecordSearch* m_search = nullptr;
    QLabel* m_lbTitle = nullptr;
    QLabel* m_lbFio = nullptr;
    QLabel* m_lbFirm = nullptr;
    QLabel* m_lbPost = nullptr;
    TestDates* m_dates = nullptr;
};

} // namespace testdesk
