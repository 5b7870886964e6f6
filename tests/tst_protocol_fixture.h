/*
 * Inserts a complete protocol straight into a protocol database, in the row order the comment
 * below gives, and builds the data it writes from plain structs. A Protocol holds the header
 * values and a tree of Topic, Question and Option. write() walks that tree inside one transaction:
 * while it inserts each question's options it counts c, s and k, and ball() turns those counts
 * into the question's BALL. question() builds a question's options from counts, and count() reads
 * one integer through its own committed transaction.
 */
#pragma once
// Protocols written into a fresh protocol database the way the protocol writer of testdesk writes
// them: the PROTOCOL row, its TEMA rows, then per question in the order asked its PROTQUEST row, its
// PROTANS rows in display order and the update of ANSCNT, SELANS, CORRANS and BALL.
#include "Connection.h"
#include "Statement.h"
#include "Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace fixture {

// One answer option; code is written as AnsCode and text as AnsText.
struct Option {
    int code = 0;
    QString text;
    // write() treats only the value 1 as correct; it stores any other value as given in the
    // Correct column, but that option then adds nothing to ANSCNT or CORRANS.
    int correct = 0;
    bool chosen = false;
};

// Together, code and level are the key that the count update uses to find the PROTQUEST row. If
// two questions of one protocol shared both, each update would rewrite both rows.
struct Question {
    int code = 0;
    QString text;
    QList<Option> options; // in display order
    QString helpFile;
    QString pictFile; // the extension with its point
    // An empty array is written as NULL PictBody, not as an empty blob.
    QByteArray pictBody;
    int level = 0;
};

// The PROTQUEST rows take their TemaCode and TemaLevel from the topic they sit under, not from the
// question.
struct Topic {
    int code = -1;
    int level = -1;
    QString name;
    QList<Question> questions;
};

// These are the defaults of the header row; with testType 1, ball() yields NULL for every
// question.
struct Protocol {
    QString fio = QStringLiteral("Петров Пётр Петрович");
    QString firm = QStringLiteral("Энергосбыт");
    QString post = QStringLiteral("Электромонтёр");
    QString prog = QStringLiteral("Охрана труда");
    QString testName = QStringLiteral("Аттестация");
    QString examiner = QStringLiteral("Председатель: Сидоров С.С.\r\nЧлен комиссии: Орлова О.О.");
    QDateTime curDate = QDateTime(QDate(2024, 3, 15), QTime(10, 30));
    int testType = 1;
    // These are stored as the Correct, Wrong and Missed columns, and they are also the points
    // ball() hands out per question.
    double correct = 1, wrong = 0, missed = 0;
    double mark = 5;
    bool card = false;
    bool showNextDate = false;
    QDate nextDate;
    int testTimeMinutes = 12;
    QList<Topic> topics;
    // Written as QuestCnt; with no topics, or only empty ones, it is 0.
    int questionCount() const {
        int n = 0;
        for (const Topic& t : topics)
            n += int(t.questions.size());
        return n;
    }
};

// BALL as the writer records it from c (correct options), s (chosen) and k (chosen and correct).
inline QVariant ball(const Protocol& p, int c, int s, int k) {
    // Example with correct 1 and missed 1: c=2, s=1, k=1 gives s==k>0, so BALL = 1*1/2 = 0.5. The
    // division is only reached when k>0, and k never exceeds c, so c is never zero there. c=0,
    // s=1, k=0 gives 0.
    if (p.testType == 2)
        return c == s && s == k ? p.correct : (s == k && s > 0 ? k * p.missed / c : 0.0);
    // All correct options chosen and nothing else gives correct. Only correct options chosen, but
    // not all of them (or none at all), gives missed. Any wrong option chosen gives wrong.
    if (p.testType == 3)
        return c == s && s == k ? p.correct : (s == k ? p.missed : p.wrong);
    // Any other test type leaves BALL NULL.
    return QVariant();
}

// Writes the protocol and commits; returns its code, drawn from GN_PROTCODE.
inline int write(db::Connection& conn, const Protocol& p) {
    // Every statement runs in tr and the commit is the last step, so nothing is committed until
    // all rows are in.
    db::Transaction tr(conn);
    const int code =
        db::scalar(tr, QStringLiteral("select gen_id(GN_PROTCODE, 1) from rdb$database")).toInt();
    QStringList topicNames;
    // The topic names are joined with CRLF into TemaText, e.g. "A" and "B" give "A\r\nB". A card
    // protocol writes an empty TemaText but still gets one Tema row per topic.
    for (const Topic& t : p.topics)
        topicNames << t.name;
    // Whatever p holds, Ex, Good and Satisf are fixed at 0.9, 0.75 and 0.5, KeepQuest at 0 and
    // ShowAnsCnt at 1. NextDate stays NULL unless showNextDate is set.
    db::exec(tr,
             QStringLiteral(
                 "insert into Protocol (ProtCode, CurDate, flQCardSet, ProgName, TemaText, Mark, TestName, "
                 "TestType, "
                 "Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner, KeepQuest, ShowAnsCnt, "
                 "ShowNextDate, "
                 "NextDate, QuestCnt, FIO, FirmName, PostName) values (:ProtCode, :CurDate, :flQCardSet, "
                 ":ProgName, "
                 ":TemaText, :Mark, :TestName, :TestType, :Correct, :Wrong, :Missed, :Ex, :Good, :Satisf, "
                 ":TestTime, "
                 ":Examiner, :KeepQuest, :ShowAnsCnt, :ShowNextDate, :NextDate, :QuestCnt, :FIO, :FirmName, "
                 ":PostName)"),
             {{"ProtCode", code},
              {"CurDate", p.curDate},
              {"flQCardSet", p.card ? 1 : 0},
              {"ProgName", p.prog},
              {"TemaText", p.card ? QString() : topicNames.join(QStringLiteral("\r\n"))},
              {"Mark", p.mark},
              {"TestName", p.testName},
              {"TestType", p.testType},
              {"Correct", p.correct},
              {"Wrong", p.wrong},
              {"Missed", p.missed},
              {"Ex", 0.9},
              {"Good", 0.75},
              {"Satisf", 0.5},
              {"TestTime", double(p.testTimeMinutes)},
              {"Examiner", p.examiner},
              {"KeepQuest", 0},
              {"ShowAnsCnt", 1},
              {"ShowNextDate", p.showNextDate ? 1 : 0},
              {"NextDate", p.showNextDate ? QVariant(p.nextDate) : QVariant()},
              {"QuestCnt", p.questionCount()},
              {"FIO", p.fio},
              {"FirmName", p.firm},
              {"PostName", p.post}});
    // All Tema rows go in before any question, in the order of topics.
    for (const Topic& t : p.topics)
        db::exec(
            tr,
            QStringLiteral("insert into Tema (ProtCode, TemaCode, TemaLevel, TemaName) values (:ProtCode, "
                           ":TemaCode, :TemaLevel, :TemaName)"),
            {{"ProtCode", code}, {"TemaCode", t.code}, {"TemaLevel", t.level}, {"TemaName", t.name}});
    // Questions are written topic by topic in list order. Each one gets its PROTQUEST insert, then
    // its options, then the count update.
    for (const Topic& t : p.topics) {
        for (const Question& q : t.questions) {
            // PictComment is always empty, and an empty picture body is stored as NULL.
            db::exec(tr,
                     QStringLiteral(
                         "insert into ProtQuest (ProtCode, TemaCode, TemaLevel, SysQuestCode, "
                         "SysQuestLevel, QuestText, HelpFile, PictFile, PictComment, PictBody) values "
                         "(:ProtCode, :TemaCode, :TemaLevel, :SysQuestCode, :SysQuestLevel, :QuestText, "
                         ":HelpFile, :PictFile, :PictComment, :PictBody)"),
                     {{"ProtCode", code},
                      {"TemaCode", t.code},
                      {"TemaLevel", t.level},
                      {"SysQuestCode", q.code},
                      {"SysQuestLevel", q.level},
                      {"QuestText", q.text},
                      {"HelpFile", q.helpFile},
                      {"PictFile", q.pictFile},
                      {"PictComment", QString()},
                      {"PictBody", q.pictBody.isEmpty() ? QVariant() : QVariant(q.pictBody)}});
            // c counts correct options, s chosen ones and k chosen correct ones, so k never
            // exceeds c or s.
            int c = 0, s = 0, k = 0;
            for (const Option& o : q.options) {
                // Options are inserted in list order; CorAns is 1 only for an option that is both
                // chosen and correct.
                db::exec(
                    tr,
                    QStringLiteral("insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, "
                                   "AnsText, Correct, SelectAns, CorAns) values (:ProtCode, :SysQuestCode, "
                                   ":SysQuestLevel, :AnsCode, :AnsText, :Correct, :SelectAns, :CorAns)"),
                    {{"ProtCode", code},
                     {"SysQuestCode", q.code},
                     {"SysQuestLevel", q.level},
                     {"AnsCode", o.code},
                     {"AnsText", o.text},
                     {"Correct", o.correct},
                     {"SelectAns", o.chosen ? 1 : 0},
                     {"CorAns", o.chosen && o.correct == 1 ? 1 : 0}});
                // The bool adds as 0 or 1.
                c += o.correct == 1;
                s += o.chosen;
                k += o.chosen && o.correct == 1;
            }
            // This runs after the option loop, so the counts are complete. ANSCNT records c, the
            // number of correct options, not all options. Example: options 1..3 with only 1
            // correct and 1 and 3 chosen give ANSCNT 1, SELANS 2, CORRANS 1; under type 3, BALL is
            // wrong because s≠k.
            db::exec(
                tr,
                QStringLiteral("update ProtQuest set ANSCNT = :ANSCNT, BALL = :BALL, CORRANS = :CORRANS, "
                               "SELANS = :SELANS where PROTCODE = :PROTCODE AND SYSQUESTCODE = :SYSQUESTCODE "
                               "AND SYSQUESTLEVEL = :SYSQUESTLEVEL"),
                {{"ANSCNT", c},
                 {"BALL", ball(p, c, s, k)},
                 {"CORRANS", k},
                 {"SELANS", s},
                 {"PROTCODE", code},
                 {"SYSQUESTCODE", q.code},
                 {"SYSQUESTLEVEL", q.level}});
        }
    }
    // The code is returned only after a successful commit.
    tr.commit();
    return code;
}

// A question with `correctCount` correct options among `total`, of which the options whose codes are
// in `chosen` were chosen.
inline Question question(int code, const QString& text, int total, int correctCount,
                         const QList<int>& chosen) {
    // Options get codes 1..total, and each text names the option and the question. The first
    // correctCount options are correct, and chosen is matched by code, so codes outside 1..total
    // are ignored. Example: question(5, t, 3, 1, {1, 3}) gives c=1, s=2, k=1.
    Question q;
    q.code = code;
    q.text = text;
    for (int i = 1; i <= total; ++i)
        q.options.append({i, QStringLiteral("Вариант %1 вопроса %2").arg(i).arg(code),
                          i <= correctCount ? 1 : 0, chosen.contains(i)});
    return q;
}

// Runs in its own transaction and commits, so each call sees what earlier committed writes left.
inline int count(db::Connection& conn, const QString& sql, const QVariantMap& params = {}) {
    db::Transaction tr(conn);
    const int n = db::scalar(tr, sql, params).toInt();
    tr.commit();
    return n;
}

} // namespace fixture
