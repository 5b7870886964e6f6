#pragma once
#include <QObject>

class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QWidget;

namespace testdesk {

struct TestContext;

// The test date (`dtDate`, now when made) and the date of the next test (`lbNextDate`, `dtNextDate`) of
// a window that launches a test. The next date is the test date plus the interval of the testing type
// chosen in the context (three years while none is), and follows the test date until the user sets it
// by hand.
class TestDates : public QObject {
    Q_OBJECT
  public:
    // The controls are made as children of `parent`; the window places them in its layouts.
    TestDates(const TestContext& tc, QWidget* parent);

    QDateTimeEdit* date() const { return m_date; }
    QLabel* nextLabel() const { return m_nextLabel; }
    QDateEdit* next() const { return m_next; }

    // Shows or hides the next date's label and field.
    void setNextVisible(bool visible);
    // Sets the next date from the test date again, whether or not it was set by hand.
    void recompute();

  private:
    const TestContext& m_tc;
    QDateTimeEdit* m_date;
    QLabel* m_nextLabel;
    QDateEdit* m_next;
    bool m_auto = true;
    bool m_setting = false;
};

} // namespace testdesk
