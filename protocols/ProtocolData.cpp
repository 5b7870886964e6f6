/*
 * Reads a stored test protocol and formats its figures. ProtocolDb turns the Protocol, Tema,
 * ProtQuest and ProtAns rows into header, topic, question and option values, with each question
 * read together with all its options. deleteProtocols removes protocols in a transaction of its
 * own. classify decides how the printout counts a question from the scoring type and the three
 * answer counts. Format writes marks, dates and counts through ru's locale and date texts,
 * rounding half to even, half away from zero, or to four significant digits first.
 */
#include "protocols/ProtocolData.h"

#include "RussianText.h"

#include "Row.h"
#include "RussianText.h"
#include "Statement.h"
#include "Transaction.h"

#include <cmath>

namespace protocols {

namespace {

// A column the statement did not select gives a null QVariant, so fromRow turns a row with fewer
// columns into zeros and empty texts instead of failing.
QVariant field(const db::Row& row, const QString& name) {
    return row.has(name) ? row.value(name) : QVariant();
}

// Half away from zero, as the printed figures are rounded.
double roundHalfUp(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

ProtocolHeader ProtocolHeader::fromRow(const db::Row& row) {
    ProtocolHeader h;
    h.protCode = field(row, QStringLiteral("PROTCODE")).toInt();
    h.curDate = field(row, QStringLiteral("CURDATE"));
    h.fio = field(row, QStringLiteral("FIO")).toString();
    h.firmName = field(row, QStringLiteral("FIRMNAME")).toString();
    h.postName = field(row, QStringLiteral("POSTNAME")).toString();
    h.progName = field(row, QStringLiteral("PROGNAME")).toString();
    h.temaText = field(row, QStringLiteral("TEMATEXT")).toString();
    h.testName = field(row, QStringLiteral("TESTNAME")).toString();
    h.testType = field(row, QStringLiteral("TESTTYPE")).toInt();
    h.correct = field(row, QStringLiteral("CORRECT")).toDouble();
    h.mark = field(row, QStringLiteral("MARK"));
    h.examiner = field(row, QStringLiteral("EXAMINER")).toString();
    // Only a stored 1 sets these flags; null, 0 or any other number leaves them false.
    h.showNextDate = field(row, QStringLiteral("SHOWNEXTDATE")).toInt() == 1;
    h.nextDate = field(row, QStringLiteral("NEXTDATE"));
    h.testTime = field(row, QStringLiteral("TESTTIME"));
    h.questCnt = field(row, QStringLiteral("QUESTCNT")).toInt();
    h.cardSet = field(row, QStringLiteral("FLQCARDSET")).toInt() == 1;
    return h;
}

// Example: type 2 with A = 3, S = 2, C = 2 is incomplete; type 3 with A = 2, S = C = 0 is
// incomplete too; type 1 with either set of counts is wrong.
QuestionClass classify(int testType, int ansCnt, int selAns, int corrAns) {
    if (fullyAnswered(ansCnt, selAns, corrAns))
        return QuestionClass::Correct;
    if (testType == 2 && selAns == corrAns && selAns >= 1)
        return QuestionClass::Incomplete;
    if (testType == 3 && selAns == corrAns)
        return QuestionClass::Incomplete;
    return QuestionClass::Wrong;
}

namespace Format {

// Example with values exact in binary: 0.375 at two places scales to 37.5, and the lower value 37
// is odd, so the result is 0.38. 0.125 scales to 12.5, and the lower value 12 is even, so the
// result is 0.12.
double roundHalfEven(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    const double lower = std::floor(scaled);
    const double rest = scaled - lower;
    double rounded = lower;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(lower, 2.0) != 0.0))
        rounded = lower + 1.0;
    return rounded / scale + 0.0; // + 0.0 turns a negative zero into zero
}

QString number(double value) {
    // 'g' with fifteen significant digits drops trailing zeros, so 3.0 is written as 3 and 2.5
    // with one decimal; adding 0.0 keeps a negative zero from printing its sign.
    return ru::locale().toString(value + 0.0, 'g', 15);
}

// Example, decimals 2: 123.456 has exponent 2, so the scale is 10 and it rounds to 123.5, which is
// then written with two places as 123.50 using the locale's separator. Zero, infinity and NaN skip
// the first rounding, since log10 gives no finite exponent for them.
QString fixed4(double value, int decimals) {
    double rounded = value;
    if (std::isfinite(value) && value != 0.0) {
        const int exponent = int(std::floor(std::log10(std::fabs(value))));
        const double scale = std::pow(10.0, 3 - exponent);
        rounded = std::round(value * scale) / scale;
    }
    return ru::locale().toString(roundHalfUp(rounded, decimals) + 0.0, 'f', decimals);
}

QString listMark(const QVariant& mark) {
    // Rounded half to even at two places, then written in the plain form, so a stored 4.5 stays
    // 4.5 rather than 4.50.
    return mark.isNull() ? QString() : number(roundHalfEven(mark.toDouble(), 2));
}

QString mark(const QVariant& mark) {
    return mark.isNull() ? QString() : number(mark.toDouble());
}

QString longMark(const QVariant& mark) {
    return mark.isNull() ? QString() : fixed4(mark.toDouble(), 2);
}

QString shownMark(const QVariant& mark) {
    const QString text = Format::mark(mark);
    // Example: 7.916666666666667 is written with fifteen digits, well over eight characters.
    // longMark then gives 7.92 (four significant digits make 7.917, then two places).
    return text.size() <= 8 ? text : longMark(mark);
}

QString dateTime(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? ru::date(dt.date()) : ru::dateTime(dt);
    }
    if (value.typeId() == QMetaType::QDate)
        return ru::date(value.toDate());
    // Anything else, strings included, goes through QVariant's own conversion.
    return value.toString();
}

QString value(const QVariant& value) {
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return number(value.toDouble());
    return value.toString();
}

QString markMeaning(const ProtocolHeader& header) {
    if (header.mark.isNull() || !header.mark.isValid())
        return {};
    const double mark = header.mark.toDouble();
    // The maximum here uses QUESTCNT from the header, not the number of questions read.
    if (header.testType == 2 || header.testType == 3)
        // A number written with a decimal comma takes "балла", whatever its digits.
        return ru::number(mark, 2) + QStringLiteral(" балла из ") +
               ru::number(header.correct * header.questCnt, 2);
    static const QStringList names = {QStringLiteral("неудовлетворительно"), QStringLiteral("удовлетворительно"),
                                      QStringLiteral("хорошо"), QStringLiteral("отлично")};
    // Example: 4 gives the whole number 4 and the text "4 — хорошо" (name index 2). 4.5 rounds to
    // 5, which differs from 4.5, so it is written as a plain number. 1 and 6 fall outside 2..5 and
    // are also written plainly.
    const int whole = int(std::lround(mark));
    if (whole < 2 || whole > 5 || whole != mark)
        return number(mark);
    return QString::number(whole) + QStringLiteral(" — ") + names.at(whole - 2);
}

} // namespace Format

namespace ProtocolDb {

// When several rows match the code, only the first is used.
std::optional<ProtocolHeader> readHeader(db::Transaction& tr, int protCode) {
    const db::Rows rows = db::query(tr, ProtocolSql::Header, {{QStringLiteral("ProtCode"), protCode}});
    if (rows.isEmpty())
        return std::nullopt;
    return ProtocolHeader::fromRow(rows.first());
}

QList<ProtTopic> readTopics(db::Transaction& tr, int protCode) {
    QList<ProtTopic> topics;
    for (const db::Row& r : db::query(tr, ProtocolSql::Topics, {{QStringLiteral("ProtCode"), protCode}})) {
        ProtTopic t;
        t.temaCode = r.integer(QStringLiteral("TEMACODE"));
        t.temaLevel = r.integer(QStringLiteral("TEMALEVEL"));
        t.temaName = r.text(QStringLiteral("TEMANAME"));
        topics.append(t);
    }
    return topics;
}

QList<ProtAnswer> readAnswers(db::Transaction& tr, int protCode, int sysQuestCode, int sysQuestLevel) {
    QList<ProtAnswer> answers;
    const db::Rows rows = db::query(tr, ProtocolSql::AllAnswers,
                                    {{QStringLiteral("ProtCode"), protCode},
                                     {QStringLiteral("SysQuestCode"), sysQuestCode},
                                     {QStringLiteral("SysQuestLevel"), sysQuestLevel}});
    for (const db::Row& r : rows) {
        ProtAnswer a;
        a.ansCode = r.integer(QStringLiteral("ANSCODE"));
        a.ansText = r.text(QStringLiteral("ANSTEXT"));
        a.correct = r.integer(QStringLiteral("CORRECT"));
        a.selectAns = r.integer(QStringLiteral("SELECTANS"));
        a.corAns = r.integer(QStringLiteral("CORANS"));
        answers.append(a);
    }
    return answers;
}

QList<ProtQuestion> readTopicQuestions(db::Transaction& tr, int protCode, int temaCode, int temaLevel) {
    QList<ProtQuestion> questions;
    const db::Rows rows = db::query(tr, ProtocolSql::TopicQuestions,
                                    {{QStringLiteral("ProtCode"), protCode},
                                     {QStringLiteral("TemaCode"), temaCode},
                                     {QStringLiteral("TemaLevel"), temaLevel}});
    for (const db::Row& r : rows) {
        ProtQuestion q;
        q.temaCode = r.integer(QStringLiteral("TEMACODE"));
        q.temaLevel = r.integer(QStringLiteral("TEMALEVEL"));
        q.sysQuestCode = r.integer(QStringLiteral("SYSQUESTCODE"));
        q.sysQuestLevel = r.integer(QStringLiteral("SYSQUESTLEVEL"));
        q.questText = r.text(QStringLiteral("QUESTTEXT"));
        q.helpFile = r.text(QStringLiteral("HELPFILE"));
        q.pictFile = r.text(QStringLiteral("PICTFILE"));
        q.ansCnt = r.integer(QStringLiteral("ANSCNT"));
        q.selAns = r.integer(QStringLiteral("SELANS"));
        q.corrAns = r.integer(QStringLiteral("CORRANS"));
        q.ball = r.number(QStringLiteral("BALL"));
        // One more query per question, in the same transaction, so a topic with n questions costs
        // n + 1 statements.
        q.answers = readAnswers(tr, protCode, q.sysQuestCode, q.sysQuestLevel);
        questions.append(q);
    }
    return questions;
}

void deleteProtocols(db::Connection& prot, const QList<int>& protCodes) {
    if (protCodes.isEmpty())
        return;
    // A transaction of its own: the deletion is one unit of work, and a rollback takes nothing else
    // with it.
    db::Transaction tr(prot);
    try {
        // Options first, then questions, then headers. Each table's statement is built once and
        // rebound for each code, so k protocols take three statements and 3k executions.
        for (const QString& table :
             {QStringLiteral("ProtAns"), QStringLiteral("ProtQuest"), QStringLiteral("Protocol")}) {
            db::Statement st(tr, QStringLiteral("Delete from %1 where ProtCode= :ProtCode").arg(table));
            for (int code : protCodes) {
                st.bind(QStringLiteral("ProtCode"), code);
                st.execute();
            }
        }
        tr.commit();
    } catch (...) {
        tr.rollbackQuietly();
        throw;
    }
}

} // namespace ProtocolDb

} // namespace protocols
