#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class Connection;
class Row;
class Transaction;
} // namespace db

namespace protocols {

// The statements that read a protocol. Every value is a bound parameter.
namespace ProtocolSql {
inline const QString ListTestdesk = QStringLiteral("select * from Protocol ORDER BY PROTCODE");
inline const QString ListBankcraft =
    QStringLiteral("select CURDATE, MARK, NEXTDATE, ShowNEXTDATE, flQCardSet, ProgName,  PROTCODE, QUESTCNT, "
                   "TESTTIME, TESTNAME, FIO from Protocol ORDER BY PROTCODE");
inline const QString Header = QStringLiteral("select * from Protocol where ProtCode= :ProtCode");
inline const QString Questions =
    QStringLiteral("select * from ProtQuest where ProtCode=:ProtCode ORDER BY SysQuestCode");
inline const QString SelectedAnswers =
    QStringLiteral("select * from ProtAns where ProtCode= :ProtCode AND SelectAns= 1 AND SysQuestCode= "
                   ":SysQuestCode AND SysQuestLevel= :SysQuestLevel ORDER BY AnsCode");
inline const QString AllAnswers =
    QStringLiteral("select * from ProtAns where ProtCode= :ProtCode AND SysQuestCode= :SysQuestCode AND "
                   "SysQuestLevel= :SysQuestLevel ORDER BY AnsCode");
inline const QString Topics =
    QStringLiteral("Select TemaCode, TemaLevel, TemaName from Tema where ProtCode= :ProtCode");
inline const QString TopicQuestions =
    QStringLiteral("Select * from ProtQuest where ProtCode= :ProtCode AND TemaCode= :TemaCode AND TemaLevel= "
                   ":TemaLevel");
} // namespace ProtocolSql

// One option shown with a question (PROTANS).
struct ProtAnswer {
    int ansCode = 0;
    QString ansText;
    int correct = 0;   // 1: a correct option
    int selectAns = 0; // 1: the employee chose it
    int corAns = 0;    // 1: chosen and correct
};

// One question asked (PROTQUEST) with its options in ANSCODE order.
struct ProtQuestion {
    int temaCode = -1;
    int temaLevel = -1;
    int sysQuestCode = 0;
    int sysQuestLevel = 0;
    QString questText;
    QString helpFile;
    QString pictFile;
    int ansCnt = 0;  // correct options of the question
    int selAns = 0;  // options chosen
    int corrAns = 0; // chosen options that are correct
    double ball = 0; // points earned (empty, read as 0, under the mark scale)
    QList<ProtAnswer> answers;
};

// A topic of the protocol (the protocol database's TEMA) and, once read, its questions.
struct ProtTopic {
    int temaCode = -1;
    int temaLevel = -1;
    QString temaName;
    QList<ProtQuestion> questions;
};

// The protocol's header row (PROTOCOL).
struct ProtocolHeader {
    int protCode = 0;
    QVariant curDate;
    QString fio;
    QString firmName;
    QString postName;
    QString progName;
    QString temaText;
    QString testName;
    int testType = 0;
    double correct = 0; // points for a fully correct question
    QVariant mark;
    QString examiner;
    bool showNextDate = false;
    QVariant nextDate;
    QVariant testTime;
    int questCnt = 0;
    bool cardSet = false;

    static ProtocolHeader fromRow(const db::Row& row);
};

// How the printout counts a question, by the protocol's scoring method.
enum class QuestionClass { Correct, Incomplete, Wrong };

// A = ANSCNT, S = SELANS, C = CORRANS. Correct under every type when A = C = S; incomplete under type
// 2 when S = C >= 1, under type 3 when S = C (nothing chosen included), never under type 1; anything
// else is wrong.
QuestionClass classify(int testType, int ansCnt, int selAns, int corrAns);
// Whether the employee chose exactly the correct options: such a question is left out of the
// printout when not every question is to be printed.
inline bool fullyAnswered(int ansCnt, int selAns, int corrAns) {
    return ansCnt == selAns && selAns == corrAns;
}

// Number and date texts, with the decimal separator of the program's locale and no digit grouping.
namespace Format {
// Rounded to `decimals` places, an exact half to the even neighbour.
double roundHalfEven(double value, int decimals);
// A floating value as the data shows it: up to fifteen significant digits, no trailing zeros.
QString number(double value);
// The value rounded to four significant digits and then written with `decimals` places.
QString fixed4(double value, int decimals);
// MARK in the protocol list: rounded to hundredths, half to even, written as a plain number.
QString listMark(const QVariant& mark);
// MARK in the viewer's result field: the stored value as a plain number; null gives an empty text.
QString mark(const QVariant& mark);
// The result field's text when it is too long to read (nine characters or more): four significant
// digits in fixed notation with two decimals.
QString longMark(const QVariant& mark);
// MARK as the viewer's result field shows it: as stored, or by longMark when that is too long.
QString shownMark(const QVariant& mark);
// What the result means, in words: under the mark scale (type 1) the mark and its name
// ("2 — неудовлетворительно"), under the point scales the points out of the most the test could give,
// CORRECT × QUESTCNT ("7,92 балла из 10,00"). Empty without a result.
QString markMeaning(const ProtocolHeader& header);
// A date and time of the data: the date, and the time of day when it is not midnight.
QString dateTime(const QVariant& value);
// A count or minutes of the data: a floating value is written as a plain number.
QString value(const QVariant& value);
} // namespace Format

// Reading protocols and deleting them.
namespace ProtocolDb {
// The header; none when no protocol has the code.
std::optional<ProtocolHeader> readHeader(db::Transaction& tr, int protCode);
// The protocol's topics in the order the database returns them, without their questions.
QList<ProtTopic> readTopics(db::Transaction& tr, int protCode);
// The questions of one topic with every option of each.
QList<ProtQuestion> readTopicQuestions(db::Transaction& tr, int protCode, int temaCode, int temaLevel);
QList<ProtAnswer> readAnswers(db::Transaction& tr, int protCode, int sysQuestCode, int sysQuestLevel);

// Removes the protocols' options, questions and headers, in that order, in one transaction of its
// own, and commits. Their topic rows stay. On a failure everything is rolled back and the database's
// db::Error is thrown. An empty list does nothing.
void deleteProtocols(db::Connection& prot, const QList<int>& protCodes);
} // namespace ProtocolDb

} // namespace protocols
