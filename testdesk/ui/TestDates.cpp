/*
 * Keeps a window's next-test date in step with its test date. While m_auto holds, any change of
 * the test date recomputes the next date from the testing type's interval. Editing the next date
 * by hand clears m_auto. m_setting marks the code's own writes to the next date, so that they are
 * not taken for the user's.
 */
#include "testdesk/ui/TestDates.h"

#include "testdesk/core/NextDate.h"
#include "testdesk/core/TestContext.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QScopedValueRollback>

namespace testdesk {

TestDates::TestDates(const TestContext& tc, QWidget* parent)
    : QObject(parent), m_tc(tc), m_date(new QDateTimeEdit(parent)),
      m_nextLabel(new QLabel(QStringLiteral("Следующее тестирование:"), parent)), m_next(new QDateEdit(parent)) {
    m_date->setObjectName(QStringLiteral("dtDate"));
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    m_date->setCalendarPopup(true);
    m_nextLabel->setObjectName(QStringLiteral("lbNextDate"));
    m_next->setObjectName(QStringLiteral("dtNextDate"));
    m_next->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_next->setCalendarPopup(true);
    {
        QScopedValueRollback guard(m_setting, true);
        m_date->setDateTime(QDateTime::currentDateTime());
        // Starts from three years, the interval recompute also uses while no type is chosen.
        m_next->setDate(CalcNextDateTime(3, m_date->dateTime()).date());
    }
    connect(m_date, &QDateTimeEdit::dateTimeChanged, this, [this] {
        // Once the next date has been set by hand, m_auto is false and test-date changes no longer
        // touch it.
        if (m_auto)
            recompute();
    });
    // A date set by hand is kept when the test date changes afterwards.
    connect(m_next, &QDateEdit::dateChanged, this, [this] {
        if (!m_setting)
            m_auto = false;
    });
}

void TestDates::setNextVisible(bool visible) {
    m_nextLabel->setVisible(visible);
    m_next->setVisible(visible);
}

void TestDates::recompute() {
    // A TestCode of 0 or less means no type is chosen, so NextDateYears is not used; for example,
    // 3.0 years from the test date.
    const double years = m_tc.TestCode > 0 ? m_tc.NextDateYears : 3.0;
    // The guard keeps m_auto as it was: recompute does not turn following back on after a hand-set
    // date.
    QScopedValueRollback guard(m_setting, true);
    m_next->setDate(CalcNextDateTime(years, m_date->dateTime()).date());
}

} // namespace testdesk
