/*
 * Finds rows for a search line the user typed and steps through them. search decides whether the
 * line is a code, runs the window's code query or text query with the window's parameters, and
 * keeps the hits. Each hit is shown by calling the window's locators step by step, with key values
 * taken from the hit; prev and next move through the same hits. The counter text and the prev/next
 * enabled flags are the state the window shows, and stateChanged fires only when one of them
 * changes.
 */
#include "RecordSearch.h"

#include "DbError.h"
#include "MessageService.h"
#include "Statement.h"

#include <algorithm>
#include <limits>

namespace {

const QString kAttention = QStringLiteral("Внимание");
const QString kCrLf = QStringLiteral("\r\n");
// isc_string_truncation: a bound value longer than the column it is compared with.
constexpr long kStringTruncation = 335544914;

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isWhole(const QVariant& v) {
    return v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// Nulls equal only nulls. Whole numbers of any width compare as 64-bit integers, so an Int 5
// matches a LongLong 5. If either side is floating point, both compare as doubles, so 5 matches
// 5.0.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (isNumber(a) && isNumber(b))
        return isWhole(a) && isWhole(b) ? a.toLongLong() == b.toLongLong() : a.toDouble() == b.toDouble();
    return a == b;
}

} // namespace

std::optional<int> searchCode(const QString& text) {
    // Leading spaces are skipped, but no other non-digit is allowed. An empty line or a bare sign
    // gives no code.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // The magnitude may reach 2^31 for the most negative value.
    const qint64 limit = qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Checking after each digit keeps the magnitude small. Worked example: "-2147483648"
        // reaches 2147483648, which equals the limit, and gives INT_MIN; "2147483648" passes
        // 2147483647 and is not a code.
        if (magnitude > limit)
            return std::nullopt;
    }
    return int(negative ? -magnitude : magnitude);
}

QVariantMap keyOf(const db::Row& row, const QStringList& fields) {
    QVariantMap key;
    for (const QString& field : fields)
        key.insert(field, row.value(field));
    return key;
}

bool rowMatchesKey(const db::Row& row, const QVariantMap& key) {
    // Every key field must exist in the row and match, so an empty key matches any row.
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        if (!row.has(it.key()) || !sameValue(row.value(it.key()), it.value()))
            return false;
    return true;
}

RecordSearch::RecordSearch(SearchConfig config, db::Transaction& tr, MessageService& messages,
                           QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_tr(&tr), m_messages(messages) {}

void RecordSearch::find() {
    if (m_ask)
        search(m_ask());
}

void RecordSearch::search(const QString& text) {
    if (text.isEmpty())
        return;
    // The prev and next buttons are disabled during the search, while the old counter stays until
    // a result replaces it.
    setState(m_counter, false, false);
    m_hits.clear();
    m_current = -1;
    m_code = searchCode(text);
    // In LocateDirectly mode a code skips both queries and goes straight to the first locator.
    if (m_code && m_config.codeMode == CodeMode::LocateDirectly) {
        locateDirectly(text, *m_code);
        return;
    }

    Q_ASSERT_X(std::all_of(m_config.parameters.cbegin(), m_config.parameters.cend(),
                           [this](const QString& p) { return m_params.contains(p); }),
               "RecordSearch::search", "a parameter of the window's queries is not set");
    QVariantMap params = m_params;
    // The bound value is the parsed integer for a code and the raw line otherwise.
    params.insert(QStringLiteral("TextToFind"), m_code ? QVariant(*m_code) : QVariant(text));
    m_hits = runQuery(m_code ? m_config.codeSql : m_config.textSql, params);
    if (m_hits.isEmpty()) {
        setState(QString(), false, false);
        reportNotFound(text);
        return;
    }

    m_current = 0;
    if (m_code && m_config.codeMode == CodeMode::SingleHit) {
        // In SingleHit mode only the first hit is shown, and then the list is forgotten, so prev
        // and next have nothing to move to.
        m_hits.erase(m_hits.begin() + 1, m_hits.end());
        setState(counterFor(1), false, false);
        showCurrent();
        m_hits.clear();
        m_current = -1;
        return;
    }
    setState(counterFor(1), false, m_hits.size() > 1);
    showCurrent();
}

db::Rows RecordSearch::runQuery(const QString& sql, const QVariantMap& params) const {
    try {
        return db::query(*m_tr, sql, params);
    } catch (const db::Error& e) {
        // A line longer than the field it is looked for in cannot be contained in it; the server
        // refuses such a value instead of finding nothing.
        if (!m_code && e.hasCode(kStringTruncation))
            return {};
        // A code search rethrows the truncation error too; only a text search turns it into no
        // hits.
        throw;
    }
}

void RecordSearch::prev() {
    // With no hits, m_current stays at -1, so both prev and next return at once.
    if (m_current <= 0)
        return;
    --m_current;
    setState(counterFor(currentHit()), m_current > 0, true);
    showCurrent();
}

void RecordSearch::next() {
    if (m_current < 0 || m_current + 1 >= m_hits.size())
        return;
    ++m_current;
    setState(counterFor(currentHit()), true, m_current + 1 < m_hits.size());
    showCurrent();
}

void RecordSearch::close() {
    m_hits.clear();
    m_current = -1;
    setState(QString(), false, false);
}

void RecordSearch::locateDirectly(const QString& text, int code) {
    // The counter is set before locating and is cleared again if the locator does not find the
    // code.
    setState(QStringLiteral("1 из 1"), false, false);
    const QString field = m_config.steps.value(0).keyFields.value(0);
    if (!locate(0, {{field, code}})) {
        setState(QString(), false, false);
        reportNotFound(text);
    }
}

void RecordSearch::showCurrent() {
    const db::Row& hit = m_hits.at(m_current);
    bool located = true;
    // Every step runs in order, but only the last step's result decides whether the hit counts as
    // located.
    for (int i = 0; i < m_config.steps.size(); ++i)
        located = locate(i, keyOf(hit, m_config.steps.at(i).keyFields));
    if (located || !m_config.reportUnavailable)
        return;
    // The question is found in the bank but not among the rows the window shows now.
    const QStringList fields = m_config.steps.last().keyFields;
    const QString which =
        m_code ? QString::number(*m_code)
               : hit.text(fields.value(0)) + QStringLiteral(" уровня ") + hit.text(fields.value(1));
    m_messages.information(kAttention, QStringLiteral("Запись с кодом: ") + which +
                                           QStringLiteral(" недоступна в текущем режиме"));
}

bool RecordSearch::locate(int step, const QVariantMap& key) const {
    // A step with no locator, or with an empty one, counts as not found.
    const Locate& fn = step < m_locators.size() ? m_locators.at(step) : Locate();
    return fn && fn(key);
}

void RecordSearch::setState(const QString& counter, bool prevEnabled, bool nextEnabled) {
    if (counter == m_counter && prevEnabled == m_prevEnabled && nextEnabled == m_nextEnabled)
        return;
    m_counter = counter;
    m_prevEnabled = prevEnabled;
    m_nextEnabled = nextEnabled;
    emit stateChanged();
}

void RecordSearch::reportNotFound(const QString& text) const {
    if (m_code)
        m_messages.information(kAttention,
                               QStringLiteral("Запись с кодом: ") + text + QStringLiteral(" не найдена"));
    else
        m_messages.information(kAttention, QStringLiteral("Запись с текстом:") + kCrLf + u'"' + text + u'"' +
                                               kCrLf + QStringLiteral("не найдена"));
}

QString RecordSearch::counterFor(int k) const {
    return QString::number(k) + QStringLiteral(" из ") + QString::number(m_hits.size());
}
