#pragma once
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace db {
class Transaction;
}

namespace protocols {

// The moment of a test as seconds from 2000-01-01 00:00 of the same clock: the list orders tests by it
// and shows its day, and a hundred thousand of them are read much faster as numbers than as local
// times.
qint64 dueMoment(const QDateTime& dateTime);
QDate dueDay(qint64 moment);

// One protocol as the due list reads it. `nextDate` is null when the protocol sets no next test.
struct DueProtocol {
    int protCode = 0;
    std::optional<qint64> testedAt; // CURDATE as a moment; none without a date
    QString fio;
    QString firmName;
    QString postName;
    QString progName;
    QString testName;
    QVariant mark;
    bool cardSet = false;
    QDate nextDate;
};

// An employee of the personnel list.
struct DueEmployee {
    QString fio;
    QString firmName;
    QString postName;
};

// One line of the list: an employee's latest protocol for a programme (or card set) under a testing
// type, or an employee of the personnel list who has no protocol at all.
struct DueRow {
    bool tested = true;
    int protCode = 0; // the latest protocol
    QString fio;
    QString firmName;
    QString postName;
    QString programme; // the programme, or the card set without the card's name
    bool cardSet = false;
    QString testName;
    std::optional<qint64> testedAt; // the moment of the latest test
    QVariant mark;
    QDate nextDate; // null: the latest protocol sets no next test, so nothing is due

    // The day of the latest test; null without one.
    QDate lastDay() const { return testedAt ? dueDay(*testedAt) : QDate(); }
    // The programme as the list shows it: a card set is marked as such, so that a programme and a
    // card set of the same name stay apart.
    QString programmeText() const;
    // Days from `today` to the next test, negative when overdue; none without a next test.
    std::optional<int> daysLeft(const QDate& today) const;
};

enum class DuePeriod { Overdue, Soon, All };

// What the list shows. Empty texts mean any enterprise, position or programme.
struct DueFilter {
    DuePeriod period = DuePeriod::Soon;
    int days = 30; // the period of "В ближайшие N дней" and of the yellow rows
    QString firmName;
    QString postName;
    QString programme;     // as DueRow::programmeText gives it
    QString name;          // a part of the name, in any letter case
    bool untested = false; // also the employees never tested
};

// How a row is coloured.
enum class DueMark { None, Overdue, Soon };
namespace DueColours {
inline const QColor Overdue = QColor(0xFF, 0x99, 0x99);
inline const QColor Soon = QColor(0xFF, 0xFF, 0x80);
} // namespace DueColours

// Overdue when the next test is past, due soon when it falls within `days` of `today` (today
// included), nothing otherwise or without a next test.
DueMark dueMark(const DueRow& row, const QDate& today, int days);
// The row's background by its mark; invalid for none.
QColor dueRowColour(const DueRow& row, const QDate& today, int days);
// Whether `row` passes `filter` on `today`. "Просрочено" keeps the overdue rows; "В ближайшие N
// дней" those whose next test is no later than today + N, the overdue ones included, since they are
// due as well; "Все" every row. An employee never tested shows only when asked for and no programme
// is chosen, whatever the period.
bool dueMatches(const DueRow& row, const DueFilter& filter, const QDate& today);

// The card set a card-test protocol was taken from. PROGNAME holds the set's name, ". " and the
// card's name: the longest known set name that begins it wins; without one the name is cut at its
// last ". ", since card names are short ("Билет 3") and set names may hold a point.
QString cardSetOf(const QString& progName, const QStringList& knownSets = {});

// The latest protocol of every employee, programme or card set, and testing type. The latest is
// the one of the latest test (CURDATE), of two at the same moment the one recorded later. The
// employee is known by name and enterprise (the protocol keeps only texts); names are compared
// without regard to letter case and extra blanks.
class DueList {
  public:
    explicit DueList(const QList<DueProtocol>& protocols, const QStringList& knownCardSets = {});

    // Adds the employees who have no protocol under their name and enterprise.
    void addUntested(const QList<DueEmployee>& staff);
    bool hasUntested() const { return m_untestedAdded; }

    const QList<DueRow>& rows() const { return m_rows; }
    // The rows that pass `filter`: the employees never tested first, then by next test (the most
    // overdue first), the rows without a next test last; then by name.
    QList<DueRow> filtered(const DueFilter& filter, const QDate& today) const;

    // The values the filters offer, sorted.
    QStringList firms() const;
    QStringList posts() const;
    QStringList programmes() const;

  private:
    QList<DueRow> m_rows;
    bool m_untestedAdded = false;
};

// Reading what the list needs.
namespace DueDb {
inline const QString Protocols =
    QStringLiteral("select PROTCODE, DATEDIFF(SECOND FROM TIMESTAMP '2000-01-01 00:00:00' TO CURDATE) as "
                   "CURSECS, FIO, FIRMNAME, POSTNAME, PROGNAME, TESTNAME, MARK, FLQCARDSET, "
                   "SHOWNEXTDATE, NEXTDATE from Protocol");
inline const QString Staff = QStringLiteral(
    "Select pp.FIO, f.FIRMNAME, p.POSTNAME from Person pp, Firm f, Post p where p.PostCode=pp.PostCode AND "
    "f.FirmCode=pp.FirmCode ORDER BY pp.PersCode");
inline const QString CardSets = QStringLiteral("Select QCardSetName from QCardSet");

// Every protocol header; the next date only where SHOWNEXTDATE is 1.
QList<DueProtocol> readProtocols(db::Transaction& prot);
// The personnel list as the directory shows it.
QList<DueEmployee> readStaff(db::Transaction& person);
QStringList readCardSets(db::Transaction& bank);
} // namespace DueDb

} // namespace protocols
