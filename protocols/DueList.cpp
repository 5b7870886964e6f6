/*
 * Builds the list of employees due for testing. DueDb reads protocol headers, staff and card-set
 * names by column position. DueList keeps the latest protocol of each employee, programme or card
 * set and testing type, and addUntested appends staff who have no row. filtered applies a
 * DueFilter through dueMatches and orders the result, while dueMark and dueRowColour colour rows
 * by the days to the next test. Grouping compares normalised names, but filter texts are compared
 * exactly as stored, so filter choices have to come from firms(), posts() and programmes().
 */
#include "protocols/DueList.h"

#include "Statement.h"
#include "Transaction.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <tuple>

namespace protocols {

namespace {

// The day the moments of tests count from (DueDb::Protocols counts from it too).
QDate epochDay() {
    return QDate(2000, 1, 1);
}

// Names typed by different people differ in letter case and blanks; they are the same name.
QString normalised(const QString& text) {
    return text.simplified().toCaseFolded();
}

QString employeeKey(const QString& fio, const QString& firm) {
    // The separator keeps the name and the enterprise apart inside one key.
    return normalised(fio) + QChar(0x1F) + normalised(firm);
}

QString rowKey(const DueRow& r) {
    // The programme is the one rowOf gives, so different cards of one set share a row. The card
    // flag keeps a programme and a card set of the same name apart.
    return employeeKey(r.fio, r.firmName) + QChar(0x1F) + QChar(r.cardSet ? u'1' : u'0') +
           normalised(r.programme) + QChar(0x1F) + normalised(r.testName);
}

// The texts of a protocol as they are stored. Most protocols repeat the texts of earlier ones to the
// letter, so they find their row by these without the work of normalising names.
struct StoredKey {
    QString fio;
    QString firm;
    QString prog;
    QString test;
    bool card = false;
    bool operator==(const StoredKey&) const = default;
};

size_t qHash(const StoredKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.fio, k.firm, k.prog, k.test, k.card);
}

// The later test; of two at the same moment, the one recorded later. A protocol without a date is
// older than any with one.
bool isLater(const DueProtocol& p, const DueProtocol& than) {
    // With both moments present or both absent, the comparison below decides. When both are absent
    // they are equal, and protCode decides.
    if (p.testedAt.has_value() != than.testedAt.has_value())
        return p.testedAt.has_value();
    if (p.testedAt != than.testedAt)
        return *p.testedAt > *than.testedAt;
    return p.protCode > than.protCode;
}

DueRow rowOf(const DueProtocol& p, const QStringList& knownCardSets) {
    DueRow r;
    r.protCode = p.protCode;
    r.fio = p.fio;
    r.firmName = p.firmName;
    r.postName = p.postName;
    r.cardSet = p.cardSet;
    r.programme = p.cardSet ? cardSetOf(p.progName, knownCardSets) : p.progName;
    r.testName = p.testName;
    r.testedAt = p.testedAt;
    r.mark = p.mark;
    r.nextDate = p.nextDate;
    return r;
}

// An unreadable text gives an invalid date.
QDate dateOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // The next date may also be kept as text.
    const QString text = v.toString().trimmed();
    QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? d : QDate::fromString(text, Qt::ISODate);
}

// Empty values are left out, and duplicates are dropped by exact text. The result is sorted by
// locale.
QStringList distinctSorted(const QList<DueRow>& rows, const std::function<QString(const DueRow&)>& value) {
    QSet<QString> seen;
    QStringList out;
    for (const DueRow& r : rows) {
        const QString v = value(r);
        if (!v.isEmpty() && !seen.contains(v)) {
            seen.insert(v);
            out << v;
        }
    }
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    return out;
}

} // namespace

qint64 dueMoment(const QDateTime& dateTime) {
    // Counted on the date and the clock, as the database counts them: no time zone comes into it.
    return epochDay().daysTo(dateTime.date()) * 86400 + QTime(0, 0).secsTo(dateTime.time());
}

QDate dueDay(qint64 moment) {
    // Divides rounding down, so negative moments fall on earlier days: -1 gives -((1 + 86399) /
    // 86400) = -1, that is 1999-12-31.
    const qint64 days = moment >= 0 ? moment / 86400 : -((-moment + 86399) / 86400);
    return epochDay().addDays(days);
}

QString DueRow::programmeText() const {
    return cardSet ? QStringLiteral("Билеты: ") + programme : programme;
}

std::optional<int> DueRow::daysLeft(const QDate& today) const {
    if (!tested || nextDate.isNull())
        return std::nullopt;
    return int(today.daysTo(nextDate));
}

DueMark dueMark(const DueRow& row, const QDate& today, int days) {
    const std::optional<int> left = row.daysLeft(today);
    if (!left)
        return DueMark::None;
    if (*left < 0)
        return DueMark::Overdue;
    // With days 30, a next test exactly 30 days ahead is Soon, and one a day past is Overdue.
    return *left <= days ? DueMark::Soon : DueMark::None;
}

QColor dueRowColour(const DueRow& row, const QDate& today, int days) {
    switch (dueMark(row, today, days)) {
    case DueMark::Overdue:
        return DueColours::Overdue;
    case DueMark::Soon:
        return DueColours::Soon;
    case DueMark::None:
        break;
    }
    return {};
}

bool dueMatches(const DueRow& row, const DueFilter& filter, const QDate& today) {
    // The enterprise and position are compared exactly, not normalised like the grouping keys.
    if (!filter.firmName.isEmpty() && row.firmName != filter.firmName)
        return false;
    if (!filter.postName.isEmpty() && row.postName != filter.postName)
        return false;
    // The name part is simplified, so extra blanks in what was typed do not stop a match.
    if (!filter.name.isEmpty() && !row.fio.contains(filter.name.simplified(), Qt::CaseInsensitive))
        return false;
    // The period is ignored for untested rows, since they have no next test.
    if (!row.tested)
        return filter.untested && filter.programme.isEmpty();
    if (!filter.programme.isEmpty() && row.programmeText() != filter.programme)
        return false;
    // A row without a next date has no days left, so only All keeps it.
    const std::optional<int> left = row.daysLeft(today);
    switch (filter.period) {
    case DuePeriod::Overdue:
        return left && *left < 0;
    case DuePeriod::Soon:
        return left && *left <= filter.days;
    case DuePeriod::All:
        return true;
    }
    return true;
}

QString cardSetOf(const QString& progName, const QStringList& knownSets) {
    QString best;
    for (const QString& set : knownSets)
        if (set.size() > best.size() && progName.startsWith(set + QStringLiteral(". ")))
            best = set;
    if (!best.isEmpty())
        return best;
    const qsizetype cut = progName.lastIndexOf(QStringLiteral(". "));
    // Without a known set, "Set. 1. Card 3" is cut to "Set. 1". cut > 0 keeps whole a name that
    // has no ". " or only one at its start.
    return cut > 0 ? progName.left(cut) : progName;
}

DueList::DueList(const QList<DueProtocol>& protocols, const QStringList& knownCardSets) {
    // The latest protocol of every row first, the rows made from them at the end.
    QList<const DueProtocol*> latest;
    QHash<StoredKey, qsizetype> byStored;
    QHash<QString, qsizetype> byKey;
    // Exact texts are looked up first. The normalised key is built only for a spelling not seen
    // before, and it maps to an index in latest, so all spellings of one row share that index.
    for (const DueProtocol& p : protocols) {
        const StoredKey stored{p.fio, p.firmName, p.progName, p.testName, p.cardSet};
        auto it = byStored.constFind(stored);
        if (it == byStored.cend()) {
            // A new spelling: its row is found by the names as compared.
            const QString key = rowKey(rowOf(p, knownCardSets));
            auto found = byKey.constFind(key);
            if (found == byKey.cend()) {
                found = byKey.insert(key, latest.size());
                // The first protocol of a new row is its candidate. isLater of it against itself
                // is false, so it stays until a later one comes.
                latest.append(&p);
            }
            it = byStored.insert(stored, *found);
        }
        // latest holds pointers into `protocols`, which are valid only inside this constructor.
        // The rows are copied out below.
        if (isLater(p, *latest[*it]))
            latest[*it] = &p;
    }
    m_rows.reserve(latest.size());
    for (const DueProtocol* p : std::as_const(latest))
        m_rows.append(rowOf(*p, knownCardSets));
}

void DueList::addUntested(const QList<DueEmployee>& staff) {
    // Only the first call adds anything. Later calls return at once, even with another staff list.
    if (m_untestedAdded)
        return;
    m_untestedAdded = true;
    // Employees already in the list are matched by normalised name and enterprise, whatever
    // programme they were tested in.
    QSet<QString> tested;
    for (const DueRow& r : std::as_const(m_rows))
        tested.insert(employeeKey(r.fio, r.firmName));
    for (const DueEmployee& e : staff) {
        const QString key = employeeKey(e.fio, e.firmName);
        if (tested.contains(key))
            continue;
        tested.insert(key); // a name listed twice is one employee to test
        DueRow r;
        r.tested = false;
        r.fio = e.fio;
        r.firmName = e.firmName;
        r.postName = e.postName;
        m_rows.append(r);
    }
}

QList<DueRow> DueList::filtered(const DueFilter& filter, const QDate& today) const {
    QList<DueRow> out;
    for (const DueRow& r : m_rows)
        if (dueMatches(r, filter, today))
            out.append(r);
    const auto order = [](const DueRow& r) {
        // Never tested, then by next test; without a next test last.
        const int group = !r.tested ? 0 : (r.nextDate.isNull() ? 2 : 1);
        return std::make_tuple(group, r.nextDate.isNull() ? qint64(0) : r.nextDate.toJulianDay());
    };
    // Full ties keep the order of m_rows, because the sort is stable.
    std::stable_sort(out.begin(), out.end(), [&order](const DueRow& a, const DueRow& b) {
        const auto ka = order(a), kb = order(b);
        if (ka != kb)
            return ka < kb;
        if (const int c = a.fio.localeAwareCompare(b.fio); c != 0)
            return c < 0;
        if (const int c = a.programmeText().localeAwareCompare(b.programmeText()); c != 0)
            return c < 0;
        return a.testName.localeAwareCompare(b.testName) < 0;
    });
    return out;
}

QStringList DueList::firms() const {
    return distinctSorted(m_rows, [](const DueRow& r) { return r.firmName; });
}

QStringList DueList::posts() const {
    return distinctSorted(m_rows, [](const DueRow& r) { return r.postName; });
}

QStringList DueList::programmes() const {
    return distinctSorted(m_rows, [](const DueRow& r) { return r.tested ? r.programmeText() : QString(); });
}

namespace DueDb {

QList<DueProtocol> readProtocols(db::Transaction& prot) {
    QList<DueProtocol> out;
    // The column positions below follow the select in Protocols, so a change to its column list
    // has to change them too.
    db::Statement st(prot, Protocols);
    st.execute();
    while (st.next()) {
        // By position: the select's own column order, read a hundred thousand times.
        const db::Row& r = st.row();
        DueProtocol p;
        p.protCode = r.at(0).toInt();
        // A null CURSECS leaves the protocol without a moment, which makes it older than any
        // protocol with one.
        if (!r.at(1).isNull())
            p.testedAt = r.at(1).toLongLong();
        p.fio = r.at(2).toString();
        p.firmName = r.at(3).toString();
        p.postName = r.at(4).toString();
        p.progName = r.at(5).toString();
        p.testName = r.at(6).toString();
        p.mark = r.at(7);
        p.cardSet = r.at(8).toInt() == 1;
        // The next date is read only where SHOWNEXTDATE is 1, and otherwise stays null, so nothing
        // is due.
        if (r.at(9).toInt() == 1)
            p.nextDate = dateOf(r.at(10));
        out.append(std::move(p));
    }
    return out;
}

QList<DueEmployee> readStaff(db::Transaction& person) {
    QList<DueEmployee> out;
    for (const db::Row& r : db::query(person, Staff))
        out.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toString()});
    return out;
}

QStringList readCardSets(db::Transaction& bank) {
    QStringList out;
    for (const db::Row& r : db::query(bank, CardSets))
        out << r.at(0).toString();
    return out;
}

} // namespace DueDb

} // namespace protocols
