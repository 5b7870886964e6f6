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

// Names typed by different people differ in letter case and blanks; they are the same name.
QString normalised(const QString& text) {
    return text.simplified().toCaseFolded();
}

QString employeeKey(const QString& fio, const QString& firm) {
    return normalised(fio) + QChar(0x1F) + normalised(firm);
}

QString rowKey(const DueRow& r) {
    return employeeKey(r.fio, r.firmName) + QChar(0x1F) + QChar(r.cardSet ? u'1' : u'0') +
           normalised(r.programme) + QChar(0x1F) + normalised(r.testName);
}

// Later test first; of two on the same date, the one recorded later. A protocol without a date
// is older than any with one.
bool isLater(const DueProtocol& p, const DueRow& than) {
    if (p.curDate.isValid() != than.lastDate.isValid())
        return p.curDate.isValid();
    if (p.curDate != than.lastDate)
        return p.curDate > than.lastDate;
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
    r.lastDate = p.curDate;
    r.mark = p.mark;
    r.nextDate = p.nextDate;
    return r;
}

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

QDateTime dateTimeOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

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
    if (!filter.firmName.isEmpty() && row.firmName != filter.firmName)
        return false;
    if (!filter.postName.isEmpty() && row.postName != filter.postName)
        return false;
    if (!filter.name.isEmpty() && !row.fio.contains(filter.name.simplified(), Qt::CaseInsensitive))
        return false;
    if (!row.tested)
        return filter.untested && filter.programme.isEmpty();
    if (!filter.programme.isEmpty() && row.programmeText() != filter.programme)
        return false;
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
    return cut > 0 ? progName.left(cut) : progName;
}

DueList::DueList(const QList<DueProtocol>& protocols, const QStringList& knownCardSets) {
    QHash<QString, qsizetype> byKey;
    byKey.reserve(protocols.size() / 4);
    for (const DueProtocol& p : protocols) {
        DueRow row = rowOf(p, knownCardSets);
        const QString key = rowKey(row);
        const auto it = byKey.constFind(key);
        if (it == byKey.cend()) {
            byKey.insert(key, m_rows.size());
            m_rows.append(std::move(row));
        } else if (isLater(p, m_rows[*it])) {
            m_rows[*it] = std::move(row);
        }
    }
}

void DueList::addUntested(const QList<DueEmployee>& staff) {
    if (m_untestedAdded)
        return;
    m_untestedAdded = true;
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
    db::Statement st(prot, Protocols);
    st.execute();
    while (st.next()) {
        // By position: the select's own column order, read a hundred thousand times.
        const db::Row& r = st.row();
        DueProtocol p;
        p.protCode = r.at(0).toInt();
        p.curDate = dateTimeOf(r.at(1));
        p.fio = r.at(2).toString();
        p.firmName = r.at(3).toString();
        p.postName = r.at(4).toString();
        p.progName = r.at(5).toString();
        p.testName = r.at(6).toString();
        p.mark = r.at(7);
        p.cardSet = r.at(8).toInt() == 1;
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
