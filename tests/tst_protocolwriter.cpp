// Recording the protocol of a finished run: every row and column in one transaction, and a failure
// part-way that leaves no protocol behind and the run untouched for another attempt.
#include "TestDatabases.h"

#include "DbError.h"
#include "Statement.h"
#include "Transaction.h"
#include "testdesk/core/ProtocolWriter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace testdesk;

namespace {

// The text holds the code first and the display position second, e.g. num 2 with code 1 gives
// "Ответ 1 «2»". This lets the ordered checks tell code order from display order.
TAnsEl option(int num, int code, int correct, bool selected) {
    TAnsEl a;
    a.Num = num;
    a.AnsCode = code;
    a.Correct = correct;
    a.Selected = selected;
    a.AnsText = QStringLiteral("Ответ %1 «%2»").arg(code).arg(num);
    return a;
}

// TemaLevel is always 0 here, even for topic 3, and the composed test expects that 0 on every
// PROTQUEST row. A comment is set only when there is a picture path.
TQuestEl quest(int code, int level, int tema, const QString& pict, QList<TAnsEl> answers) {
    TQuestEl q;
    q.SysQuestCode = code;
    q.SysQuestLevel = level;
    q.TemaCode = tema;
    q.TemaLevel = 0;
    q.QuestText = QStringLiteral("Вопрос %1: что обязан сделать работник?").arg(code);
    q.HelpFile = QStringLiteral("DOC1\\Index.htm#p%1").arg(code);
    q.DocName = QStringLiteral("ПТЭЭП");
    q.PictTmpFile = pict;
    q.PictComment = pict.isEmpty() ? QString() : QStringLiteral("Схема %1").arg(code);
    q.Answers = std::move(answers);
    return q;
}

// Only topic code 3 gets level 1. Each topic gets one doc whose SelCnt is the given count; the
// composed test expects a topic with 0 selected to be left out of TemaText and Tema.
TTema tema(int code, const QString& name, int selected) {
    TTema t;
    t.TemaCode = code;
    t.TemaLevel = code == 3 ? 1 : 0;
    t.TemaName = name;
    TDoc d;
    d.SelCnt = selected;
    t.Docs << d;
    return t;
}

// Type 2 with Missed 1 gives partial credit. KeepQuest true and ShowAnsCnt false are expected back
// as 1 and 0, and Тема 2 selects nothing.
TestContext composedContext() {
    TestContext ctx;
    ctx.TestCode = 4;
    ctx.TestType = 2;
    ctx.TestName = QStringLiteral("Проверка знаний ПТЭЭП");
    ctx.Examiner = QStringLiteral("Председатель: Иванов И.И.\r\nЧлен комиссии: Петров П.П.");
    ctx.Correct = 1;
    ctx.Wrong = 0;
    ctx.Missed = 1;
    ctx.Ex = 0.9;
    ctx.Good = 0.7;
    ctx.Satisf = 0.5;
    ctx.TestTime = 20;
    ctx.KeepQuest = true;
    ctx.ShowAnsCnt = false;
    ctx.ShowNextDate = true;
    ctx.PersCode = 12;
    ctx.FIO = QStringLiteral("Сидоров Семён Ёлкович");
    ctx.FirmName = QStringLiteral("ОАО «Энерго»");
    ctx.PostName = QStringLiteral("Электромонтёр");
    ctx.ProgCode = 2;
    ctx.ProgName = QStringLiteral("Программа подготовки");
    ctx.Composition = {tema(1, "Тема 1", 2), tema(2, "Тема 2", 0), tema(3, "Тема 3", 1)};
    return ctx;
}

// Three questions: one with its picture in the cache, one whose cache file has gone, one without
// correct options where a wrong one was chosen. Under type 2 they earn 1, 0.5 and 0.
QuestList answeredQuestions(const QString& pictureFile) {
    // Traced through ball(): 101 has codes 2 and 3 correct and both chosen (c=2, s=2, k=2), giving
    // 1. 102 has c=2, s=1, k=1, giving 1*1/2 = 0.5. 103 has c=0, s=1, k=0, giving 0. Together that
    // is 1.5.
    return {
        quest(101, 0, 1, pictureFile, {option(1, 2, 1, true), option(2, 1, 0, false), option(3, 3, 1, true)}),
        quest(102, 1, 3, pictureFile + ".gone",
              {option(1, 1, 1, true), option(2, 2, 1, false), option(3, 3, 0, false)}),
        quest(103, 0, 3, QString(), {option(1, 2, 0, true), option(2, 1, 0, false)})};
}

// The tests read the first value back as CURDATE, the second as NEXTDATE and the third as the
// seconds turned into TestTime.
ProtocolRun runOf(int seconds) {
    return {QDateTime(QDate(2025, 3, 10), QTime(9, 15, 30)), QDate(2028, 3, 9), seconds};
}

// Puts the fields the writer could touch, Marked and every option included, into one string.
// Comparing the string before and after a write shows whether the write changed the questions.
QString describe(const QuestList& quests) {
    QStringList s;
    for (const TQuestEl& q : quests) {
        QStringList a;
        for (const TAnsEl& o : q.Answers)
            a << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(o.Num)
                     .arg(o.AnsCode)
                     .arg(o.Correct)
                     .arg(o.Selected)
                     .arg(o.AnsText);
        // .arg(QuestText, PictTmpFile) fills %3 and %4 in one call.
        s << QStringLiteral("%1/%2 %3 %4 %5 [%6]")
                 .arg(q.SysQuestCode)
                 .arg(q.SysQuestLevel)
                 .arg(q.QuestText, q.PictTmpFile)
                 .arg(q.Marked)
                 .arg(a.join(", "));
    }
    return s.join(" | ");
}

// The table name is spliced into the SQL text, so it takes only the fixed names used here.
int count(db::Transaction& tr, const QString& table) {
    return db::scalar(tr, QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// Reads all four counts in one transaction and joins them as "PROTOCOL=n TEMA=n …", so a single
// QCOMPARE checks the whole database.
QString rowCounts(db::Connection& prot) {
    db::Transaction tr(prot);
    QStringList s;
    for (const char* t : {"PROTOCOL", "TEMA", "PROTQUEST", "PROTANS"})
        s << QStringLiteral("%1=%2").arg(QLatin1String(t)).arg(count(tr, QLatin1String(t)));
    tr.commit();
    return s.join(' ');
}

} // namespace

class TestProtocolWriter : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void composedTestProtocolHoldsEveryRowAndColumn();
    void minutesAndNextDateAreRecordedAsTheRunGives_data();
    void minutesAndNextDateAreRecordedAsTheRunGives();
    void cardTestProtocolRecordsTheCardInsteadOfTopics();
    void fourPointTypeLeavesBallEmpty();
    void failedWriteLeavesNoProtocolAndKeepsTheAnswers_data();
    void failedWriteLeavesNoProtocolAndKeepsTheAnswers();
    void lostConnectionIsRetriedAndTheRunRecordedOnce_data();
    void lostConnectionIsRetriedAndTheRunRecordedOnce();
    void codeTakenByAnotherRunGetsANewOne();

  private:
    TestDatabases m_dbs;
    // Holds the picture cache; the directory is removed together with the test object.
    QTemporaryDir m_cache;
    QString m_picture;
    // Gives each fault data row its own database file.
    int m_faultFiles = 0;
    // The explicit length keeps all 23 bytes, including the zero bytes inside the literal.
    const QByteArray m_pictureBytes = QByteArray("\x89PNG\r\n\x1a\n\0\0picture bytes", 23);
};

void TestProtocolWriter::initTestCase() {
    // Only 101.png is created. Question 102 points to this path plus ".gone", which never exists,
    // so it exercises a cache file that has gone.
    m_picture = QDir(m_cache.path()).filePath("101.png");
    QFile f(m_picture);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(m_pictureBytes);
}

// With 125 seconds the run should record TestTime 2.0; Тема 2, which has nothing selected, appears
// in neither TemaText nor Tema.
void TestProtocolWriter::composedTestProtocolHoldsEveryRowAndColumn() {
    auto prot = m_dbs.createProt("composed.fdb");
    const TestContext ctx = composedContext();
    const ProtocolResult result = ProtocolWriter(*prot).write(ctx, answeredQuestions(m_picture), runOf(125));
    QVERIFY2(result.ok(), qPrintable(result.error));
    // The first protocol in a fresh database is expected under code 1, and the mark of 1.5 is the
    // sum of the three BALLs.
    QCOMPARE(result.protCode, 1);
    QCOMPARE(result.mark, 1.5);

    db::Transaction tr(*prot);
    const db::Rows p = db::query(tr, "select * from Protocol where ProtCode= :ProtCode", {{"ProtCode", 1}});
    QCOMPARE(p.size(), 1);
    const db::Row& r = p[0];
    QCOMPARE(r.value("CURDATE").toDateTime().date(), QDate(2025, 3, 10));
    QCOMPARE(r.value("CURDATE").toDateTime().time(), QTime(9, 15, 30));
    const QVariantMap expected{{"FIO", ctx.FIO},
                               {"FIRMNAME", ctx.FirmName},
                               {"POSTNAME", ctx.PostName},
                               {"PROGNAME", ctx.ProgName},
                               {"TEMATEXT", "Тема 1\r\nТема 3"},
                               {"TESTNAME", ctx.TestName},
                               {"TESTTYPE", 2},
                               {"CORRECT", 1.0},
                               {"WRONG", 0.0},
                               {"MISSED", 1.0},
                               {"EX", 0.9},
                               {"GOOD", 0.7},
                               {"SATISF", 0.5},
                               {"EXAMINER", ctx.Examiner},
                               {"KEEPQUEST", 1},
                               {"SHOWANSCNT", 0},
                               {"SHOWNEXTDATE", 1},
                               {"NEXTDATE", QDate(2028, 3, 9)},
                               {"TESTTIME", 2.0},
                               {"QUESTCNT", 3},
                               {"MARK", 1.5},
                               {"FLQCARDSET", 0}};
    // Values are compared as text, so a column that comes back as an integer or a double matches
    // the literal given here; a failure names the key and the stored value.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(r.value(it.key()).toString() == it.value().toString(),
                 qPrintable(it.key() + ": " + r.value(it.key()).toString()));

    const db::Rows topics = db::query(tr, "Select TemaCode, TemaLevel, TemaName from Tema where ProtCode= 1");
    QCOMPARE(topics.size(), 2);
    QCOMPARE((QStringList{topics[0].text("TemaName"), topics[1].text("TemaName")}),
             (QStringList{"Тема 1", "Тема 3"}));
    QCOMPARE(topics[1].integer("TemaCode"), 3);
    QCOMPARE(topics[1].integer("TemaLevel"), 1);

    const db::Rows q = db::query(tr, "select * from ProtQuest where ProtCode=:ProtCode ORDER BY SysQuestCode",
                                 {{"ProtCode", 1}});
    QCOMPARE(q.size(), 3);
    // Only 101's cached file exists, so it alone keeps a PictFile, and that holds just the
    // extension with its point. 103 has no correct options, so ANSCNT is 0 while SELANS is 1.
    const QList<QVariantList> questionColumns{
        // TemaCode, SysQuestLevel, PictFile, ANSCNT, SELANS, CORRANS, BALL
        {1, 0, ".png", 2, 2, 2, 1.0},
        {3, 1, "", 2, 1, 1, 0.5},
        {3, 0, "", 0, 1, 0, 0.0}};
    for (int i = 0; i < 3; ++i) {
        const QVariantList& e = questionColumns[i];
        QCOMPARE(q[i].integer("SysQuestCode"), 101 + i);
        QCOMPARE(q[i].integer("TemaCode"), e[0].toInt());
        QCOMPARE(q[i].integer("TemaLevel"), 0);
        QCOMPARE(q[i].integer("SysQuestLevel"), e[1].toInt());
        QCOMPARE(q[i].text("QuestText"),
                 QStringLiteral("Вопрос %1: что обязан сделать работник?").arg(101 + i));
        QCOMPARE(q[i].text("HelpFile"), QStringLiteral("DOC1\\Index.htm#p%1").arg(101 + i));
        QCOMPARE(q[i].text("PictFile"), e[2].toString());
        QCOMPARE(q[i].integer("ANSCNT"), e[3].toInt());
        QCOMPARE(q[i].integer("SELANS"), e[4].toInt());
        QCOMPARE(q[i].integer("CORRANS"), e[5].toInt());
        QCOMPARE(q[i].number("BALL"), e[6].toDouble());
        QVERIFY(!q[i].isNull("BALL"));
    }
    // The body is expected to be the bytes written to the cache in initTestCase.
    QCOMPARE(q[0].value("PictBody").toByteArray(), m_pictureBytes);
    QCOMPARE(q[0].text("PictComment"), QStringLiteral("Схема 101"));
    // The question whose cache file has gone is recorded without picture.
    QVERIFY(q[1].value("PictBody").toByteArray().isEmpty());
    QVERIFY(q[2].value("PictBody").toByteArray().isEmpty());

    const db::Rows a = db::query(tr, "select * from ProtAns where ProtCode= 1 AND SysQuestCode= 101 AND "
                                     "SysQuestLevel= 0 ORDER BY AnsCode");
    QStringList options;
    for (const db::Row& o : a)
        options << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(o.integer("AnsCode"))
                       .arg(o.text("AnsText"))
                       .arg(o.integer("Correct"))
                       .arg(o.integer("SelectAns"))
                       .arg(o.integer("CorAns"));
    // The rows are ordered by AnsCode, while 101 shows its options in the order 2, 1, 3. Code 1 is
    // the wrong option left unchosen.
    QCOMPARE(options, (QStringList{"1 Ответ 1 «2» 0 0 0", "2 Ответ 2 «1» 1 1 1", "3 Ответ 3 «3» 1 1 1"}));
    // 3 + 3 + 2 options.
    QCOMPARE(count(tr, "PROTANS"), 8);
    // In question 103, AnsCode 2 is the chosen wrong option, so SelectAns is 1 but CorAns is 0.
    const db::Rows wrongChoice =
        db::query(tr, "select SelectAns, CorAns from ProtAns where SysQuestCode= 103 AND "
                      "AnsCode= 2");
    QCOMPARE(wrongChoice[0].integer("SelectAns"), 1);
    QCOMPARE(wrongChoice[0].integer("CorAns"), 0);
    tr.commit();
}

// The seconds are expected to become whole minutes, cut down: 59 gives 0 and 1259 gives 20, not
// 21.
void TestProtocolWriter::minutesAndNextDateAreRecordedAsTheRunGives_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("showNextDate");
    QTest::addColumn<double>("minutes");
    QTest::newRow("59 seconds: 0 minutes") << 59 << true << 0.0;
    QTest::newRow("the clock ran out at 20 minutes") << 1200 << true << 20.0;
    QTest::newRow("20 minutes 59 seconds, no next date") << 1259 << false << 20.0;
}

void TestProtocolWriter::minutesAndNextDateAreRecordedAsTheRunGives() {
    QFETCH(int, seconds);
    QFETCH(bool, showNextDate);
    QFETCH(double, minutes);
    // The seconds make the file name unique for each data row.
    auto prot = m_dbs.createProt(QStringLiteral("time%1.fdb").arg(seconds));
    TestContext ctx = composedContext();
    ctx.ShowNextDate = showNextDate;
    QVERIFY(ProtocolWriter(*prot).write(ctx, answeredQuestions(m_picture), runOf(seconds)).ok());
    db::Transaction tr(*prot);
    const db::Row r = db::query(tr, "select TestTime, ShowNextDate, NextDate from Protocol")[0];
    QCOMPARE(r.number("TestTime"), minutes);
    QCOMPARE(r.integer("ShowNextDate"), showNextDate ? 1 : 0);
    // When ShowNextDate is off, NextDate must be NULL rather than a date.
    QCOMPARE(r.isNull("NextDate"), !showNextDate);
    if (showNextDate)
        QCOMPARE(r.value("NextDate").toDate(), QDate(2028, 3, 9));
    tr.commit();
}

// In card mode, ProgName is expected to hold the card name, TemaText to be empty and one Tema row
// with code and level -1 to stand for the card. Every question is filed under that row instead of
// under its own topic.
void TestProtocolWriter::cardTestProtocolRecordsTheCardInsteadOfTopics() {
    auto prot = m_dbs.createProt("card.fdb");
    TestContext ctx = composedContext();
    ctx.CardMode = true;
    ctx.QCardName = QStringLiteral("Комплект 3. Билет 7");
    QVERIFY(ProtocolWriter(*prot).write(ctx, answeredQuestions(m_picture), runOf(300)).ok());
    db::Transaction tr(*prot);
    const db::Row p = db::query(tr, "select * from Protocol")[0];
    QCOMPARE(p.integer("flQCardSet"), 1);
    QCOMPARE(p.text("ProgName"), QStringLiteral("Комплект 3. Билет 7"));
    QCOMPARE(p.text("TemaText"), QString());
    const db::Rows topics = db::query(tr, "select TemaCode, TemaLevel, TemaName from Tema");
    QCOMPARE(topics.size(), 1);
    QCOMPARE(topics[0].integer("TemaCode"), -1);
    QCOMPARE(topics[0].integer("TemaLevel"), -1);
    QCOMPARE(topics[0].text("TemaName"), QString());
    QCOMPARE(db::scalar(tr, "select count(*) from ProtQuest where TemaCode= -1 AND TemaLevel= -1").toInt(),
             3);
    tr.commit();
}

// With type 1 the mark comes from the Ex, Good and Satisf shares, and no BALL is stored.
void TestProtocolWriter::fourPointTypeLeavesBallEmpty() {
    auto prot = m_dbs.createProt("type1.fdb");
    TestContext ctx = composedContext();
    ctx.TestType = 1;
    const ProtocolResult result = ProtocolWriter(*prot).write(ctx, answeredQuestions(m_picture), runOf(60));
    QVERIFY(result.ok());
    // One of three fully correct: below Satisf 0.5.
    QCOMPARE(result.mark, 2.0);
    db::Transaction tr(*prot);
    QCOMPARE(db::scalar(tr, "select Mark from Protocol").toDouble(), 2.0);
    QCOMPARE(db::scalar(tr, "select count(*) from ProtQuest where BALL is null").toInt(), 3);
    // 2 + 2 + 0 correct options.
    QCOMPARE(db::scalar(tr, "select sum(ANSCNT) from ProtQuest").toInt(), 4);
    tr.commit();
}

// Each trigger refuses at a different point of the write: the second topic row, an option in the
// middle of question 102, or the count update of the last question. Each refuses only while FAULT
// has a row.
void TestProtocolWriter::failedWriteLeavesNoProtocolAndKeepsTheAnswers_data() {
    // Where the database refuses a row while the fault switch is on.
    QTest::addColumn<QString>("trigger");
    QTest::newRow("a topic row")
        << "FOR TEMA BEFORE INSERT AS BEGIN IF (NEW.TEMACODE = 3 AND EXISTS (SELECT * "
           "FROM FAULT)) THEN EXCEPTION PROT_FAULT; END";
    QTest::newRow("an option of the second question")
        << "FOR PROTANS BEFORE INSERT AS BEGIN IF (NEW.SYSQUESTCODE = 102 AND NEW.ANSCODE = 2 AND EXISTS "
           "(SELECT * "
           "FROM FAULT)) THEN EXCEPTION PROT_FAULT; END";
    QTest::newRow("the counts of the last question")
        << "FOR PROTQUEST BEFORE UPDATE AS BEGIN IF (NEW.SYSQUESTCODE = 103 AND EXISTS (SELECT * FROM "
           "FAULT)) "
           "THEN EXCEPTION PROT_FAULT; END";
}

void TestProtocolWriter::failedWriteLeavesNoProtocolAndKeepsTheAnswers() {
    QFETCH(QString, trigger);
    // The pre-increment gives every data row its own file.
    auto prot = m_dbs.createProt(QStringLiteral("fault%1.fdb").arg(++m_faultFiles));
    // Each commit puts the preceding objects in place before the next statement refers to them:
    // the exception and the table before the trigger, and the trigger before the switch row.
    db::Transaction& setup = prot->defaultTransaction();
    db::exec(setup, "CREATE EXCEPTION PROT_FAULT 'protocol write refused'");
    db::exec(setup, "CREATE TABLE FAULT (ON_ INTEGER)");
    setup.commit();
    db::exec(setup, "CREATE TRIGGER FAULT_TRG " + trigger);
    setup.commit();
    db::exec(setup, "insert into FAULT (ON_) values (:On)", {{"On", 1}});
    setup.commit();

    const TestContext ctx = composedContext();
    const QuestList quests = answeredQuestions(m_picture);
    const QString before = describe(quests);
    ProtocolWriter writer(*prot);
    // The refusal is expected as an error, not a throw, with protCode 0 and no rows left in any
    // table.
    const ProtocolResult failed = writer.write(ctx, quests, runOf(125));
    QVERIFY(!failed.ok());
    QVERIFY2(failed.error.contains("protocol write refused"), qPrintable(failed.error));
    QCOMPARE(failed.protCode, 0);
    QCOMPARE(rowCounts(*prot), QStringLiteral("PROTOCOL=0 TEMA=0 PROTQUEST=0 PROTANS=0"));
    // The questions passed in must be unchanged, so the same list can be written again.
    QCOMPARE(describe(quests), before);

    // The examiner retries once the cause is gone: the protocol is written whole, under a new code.
    db::exec(setup, "delete from FAULT");
    setup.commit();
    // The code is expected to be 2, because the failed attempt used up 1 from the generator.
    const ProtocolResult retried = writer.write(ctx, quests, runOf(125));
    QVERIFY2(retried.ok(), qPrintable(retried.error));
    QCOMPARE(retried.protCode, 2);
    QCOMPARE(rowCounts(*prot), QStringLiteral("PROTOCOL=1 TEMA=2 PROTQUEST=3 PROTANS=8"));
    db::Transaction tr(*prot);
    // 1 + 0.5 + 0.
    QCOMPARE(db::scalar(tr, "select sum(BALL) from ProtQuest where ProtCode= 2").toDouble(), 1.5);
    tr.commit();
}

void TestProtocolWriter::lostConnectionIsRetriedAndTheRunRecordedOnce_data() {
    // The stage at which the hook simulates the lost connection.
    QTest::addColumn<ProtocolWriter::Stage>("stage");
    QTest::addColumn<int>("faults");     // how many attempts in a row lose the connection there
    QTest::addColumn<bool>("recorded"); // the first call records the protocol
    QTest::newRow("reply of the commit lost") << ProtocolWriter::Stage::AfterCommit << 1 << true;
    QTest::newRow("connection lost before the commit") << ProtocolWriter::Stage::BeforeCommit << 1 << true;
    QTest::newRow("lost again on the fresh connection") << ProtocolWriter::Stage::BeforeCommit << 2 << false;
}

// A lost connection is closed and attached afresh, and the write tried once more; the run's code,
// kept before anything is written, finds a protocol whose commit went through, so whatever is lost
// the run has one protocol.
void TestProtocolWriter::lostConnectionIsRetriedAndTheRunRecordedOnce() {
    QFETCH(ProtocolWriter::Stage, stage);
    QFETCH(int, faults);
    QFETCH(bool, recorded);
    auto prot = m_dbs.createProt(QStringLiteral("lost%1-%2.fdb").arg(int(stage)).arg(faults));
    int lost = 0;
    // The hook is called at each stage. It throws a server error with the connection-lost code
    // only at the chosen stage, and only for the first `faults` calls there.
    ProtocolWriter writer(*prot, [&](ProtocolWriter::Stage at) {
        if (at == stage && lost < faults) {
            ++lost;
            throw db::Error::server(QStringLiteral("connection lost to database"), {db::codes::ConnectionLost});
        }
    });
    const TestContext ctx = composedContext();
    const QuestList quests = answeredQuestions(m_picture);
    // record() takes the code by reference and calls the callback when it keeps a new one; the
    // test records each value the callback sees.
    int code = 0;
    QList<int> kept; // what the caller's journal was told, in order
    const ProtocolResult first = writer.record(ctx, quests, runOf(125), code, [&] { kept << code; });
    // The callback ran once, with code 1, before anything was lost. A commit whose reply was lost,
    // or a loss followed by one successful retry, counts as recorded; two losses in a row leave
    // nothing written.
    QCOMPARE(lost, faults);
    QCOMPARE(kept, QList<int>{1});
    QCOMPARE(first.ok(), recorded);
    QCOMPARE(rowCounts(*prot), recorded ? QStringLiteral("PROTOCOL=1 TEMA=2 PROTQUEST=3 PROTANS=8")
                                        : QStringLiteral("PROTOCOL=0 TEMA=0 PROTQUEST=0 PROTANS=0"));
    if (!recorded)
        QVERIFY2(first.error.contains("connection lost"), qPrintable(first.error));

    // Recording the run again (the journal outlived the commit, or the examiner tries again) leaves
    // one protocol, under the code the run kept.
    const ProtocolResult again = writer.record(ctx, quests, runOf(125), code, [&] { kept << code; });
    QVERIFY2(again.ok(), qPrintable(again.error));
    QCOMPARE(again.protCode, 1);
    QCOMPARE(kept, QList<int>{1});
    QCOMPARE(rowCounts(*prot), QStringLiteral("PROTOCOL=1 TEMA=2 PROTQUEST=3 PROTANS=8"));
    // After the losses the connection is expected to be attached again.
    QVERIFY(prot->isOpen());
}

// A kept code whose protocol belongs to another run (the generator was set back since) is not taken
// for this run's: the run gets a new code and its own protocol.
void TestProtocolWriter::codeTakenByAnotherRunGetsANewOne() {
    auto prot = m_dbs.createProt("taken.fdb");
    // This run differs from the one recorded later in its FIO and in its seconds.
    TestContext other = composedContext();
    other.FIO = QStringLiteral("Другой Сотрудник");
    QCOMPARE(ProtocolWriter(*prot).write(other, answeredQuestions(m_picture), runOf(60)).protCode, 1);
    const TestContext ctx = composedContext();
    // The preset code 1 names the other run's protocol. The writer must neither reuse it nor
    // overwrite that protocol, but keep 2 and pass it to the callback.
    int code = 1;
    int told = 0;
    const ProtocolResult result =
        ProtocolWriter(*prot).record(ctx, answeredQuestions(m_picture), runOf(125), code, [&] { told = code; });
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(code, 2);
    QCOMPARE(told, 2);
    QCOMPARE(result.protCode, 2);
    db::Transaction tr(*prot);
    // Protocol 1 is still the other run's.
    QCOMPARE(db::scalar(tr, "select FIO from Protocol where ProtCode = 1").toString(), other.FIO);
    QCOMPARE(db::scalar(tr, "select FIO from Protocol where ProtCode = 2").toString(), ctx.FIO);
    tr.commit();
}

// Runs the slots under a core application with no GUI.
QTEST_GUILESS_MAIN(TestProtocolWriter)
#include "tst_protocolwriter.moc"
