// The testing program's database work on a large question bank, each figure beside its floor measured
// in the same run:
//   - the composition of the largest programme (one topic query and one document query per topic)
//     against one grouped query over all its topics and documents;
//   - drawing and loading a 100-question test against fetching the same questions and options in one
//     batch each;
//   - recording its protocol against inserting the same rows with prepared statements in one
//     transaction.
// Runs on the embedded engine and, when ZELV_TEST_SERVER (and ZELV_TEST_SERVER_DIR) name a server,
// also against that server.
//   bench_testdesk [QUESTIONS]   (default 100000; 4 options each, a picture of 30 KB on every 50th,
//                                 500 documents, 100 topics, 50 programmes)
#include "Connection.h"
#include "DbError.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "Statement.h"
#include "testdesk/core/CompositionLoader.h"
#include "testdesk/core/ProtocolWriter.h"
#include "testdesk/core/TestDraw.h"

#include "BenchBank.h"
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace testdesk;
using namespace benchbank;
using namespace benchtiming;

namespace {

// Each figure is measured this many times, once per pass of the loop in runSuite, and the summary
// line prints the same number as "median of".
constexpr int kRepeats = 7;
// Target size of the composed test; runSuite reports success only when the last draw loaded
// exactly this many questions.
constexpr int kTestSize = 100;

// A 100-question test from the largest programme: 10 questions from the first document of each of
// nine topics, and a group of the first two documents of the tenth topic with a count of 10.
TemaList composeTest(TemaList composition) {
    // Questions still to place; the loop stops as soon as it reaches zero, so later topics keep a
    // SelCnt of zero.
    int left = kTestSize;
    for (int i = 0; i < composition.size() && left > 0; ++i) {
        TTema& t = composition[i];
        // The tenth topic (index 9) is checked before the empty test. Its first two documents
        // share group 1 and one count, so left drops only once. With nine full topics, left is 10
        // here and the count is min(10, QCnt0 + QCnt1). A topic with fewer than two documents
        // falls through to the ordinary path.
        if (i == 9 && t.Docs.size() >= 2) {
            t.Docs[0].Grp = t.Docs[1].Grp = 1;
            t.Docs[0].SelCnt = t.Docs[1].SelCnt = std::min(left, t.Docs[0].QCnt + t.Docs[1].QCnt);
            left -= t.Docs[0].SelCnt;
            continue;
        }
        if (t.Docs.isEmpty())
            continue;
        // A short document lowers the total. For example, with QCnt 7 and left 40, SelCnt is 7 and
        // left becomes 33, so the ten questions that document could not give are left for later
        // topics.
        t.Docs[0].SelCnt = std::min({10, left, t.Docs[0].QCnt});
        left -= t.Docs[0].SelCnt;
    }
    return composition;
}

// Fixed test settings. The draw and the writer get the same values on every pass, so only the
// composition passed in changes between runs.
TestContext testContext(const TemaList& composition) {
    TestContext ctx;
    ctx.TestCode = 1;
    ctx.TestType = 3;
    ctx.TestName = QStringLiteral("Проверка знаний");
    ctx.Examiner = QStringLiteral("Председатель комиссии");
    ctx.Correct = 1;
    ctx.Wrong = -1;
    ctx.Missed = 0;
    ctx.TestTime = 20;
    ctx.ShowNextDate = true;
    ctx.PersCode = 1;
    ctx.FIO = QStringLiteral("Иванов Иван Иванович");
    ctx.FirmName = QStringLiteral("Предприятие");
    ctx.PostName = QStringLiteral("Электромонтёр");
    ctx.ProgCode = 1;
    ctx.ProgName = QStringLiteral("Программа 1");
    ctx.Composition = composition;
    return ctx;
}

// The employee's choices: the correct options of most questions, a wrong one now and then.
void answer(QuestList& quests) {
    // Questions 0, 7, 14, … 98 (15 of the 100) select their options with Correct 0. Every other
    // question selects the options with Correct 1, so the protocol holds a mix of right and wrong
    // answers.
    for (int i = 0; i < quests.size(); ++i)
        for (TAnsEl& a : quests[i].Answers)
            a.Selected = i % 7 == 0 ? a.Correct == 0 : a.Correct == 1;
}

// Builds a list of named parameters for an IN clause. For example, count 3 with prefix "K" gives
// ":K0, :K1, :K2"; drawFloor binds each Ki separately.
QString keyList(int count, const char* prefix) {
    QStringList s;
    for (int i = 0; i < count; ++i)
        s << QStringLiteral(":%1%2").arg(QLatin1String(prefix)).arg(i);
    return s.join(", ");
}

// Floor of the composition: all topics and documents of the programme in one grouped query.
int compositionFloor(db::Transaction& tr) {
    // Counts one row per topic and document pair that holds questions linked through QuestProg to
    // programme 1 at level 0. runSuite discards the result, because only the time of the query
    // matters.
    const db::Rows rows = db::query(
        tr,
        "select t.TemaLevel, t.TemaCode, t.TemaName, d.DocLevel, d.DocCode, d.DocName, COUNT(q.SysQuestCode) "
        "as qCnt "
        "from Quest q join Tema t on t.TemaCode = q.TemaCode and t.TemaLevel = q.TemaLevel join Doc d on "
        "d.DocCode = q.DocCode and d.DocLevel = q.DocLevel where EXISTS (Select * from QuestProg qp where "
        "qp.SysQuestCode = q.SysQuestCode AND qp.SysQuestLevel = q.SysQuestLevel AND qp.ProgCode = :P AND "
        "qp.ProgLevel = 0) group by t.TemaLevel, t.TemaCode, t.TemaName, d.DocLevel, d.DocCode, d.DocName "
        "order by t.TemaLevel, t.TemaCode, d.DocLevel, d.DocCode",
        {{"P", 1}});
    return int(rows.size());
}

// Floor of the draw: the same questions (with their pictures) and their options, one batch each.
int drawFloor(db::Transaction& tr, const QuestList& quests) {
    // Both statements share one key list. Binding Ki to the i-th question's code makes the two
    // batches read exactly the questions of the warm-up draw.
    const QString keys = keyList(int(quests.size()), "K");
    db::Statement q(
        tr, "select q.TemaCode, q.TemaLevel, q.SysQuestCode, q.SysQuestLevel, q.QuestText, q.HelpFile, "
            "q.PictFile, q.PictBody, q.PictComment, d.DocName from Quest q join Doc d on d.DocCode = "
            "q.DocCode and d.DocLevel = q.DocLevel where q.SysQuestLevel = 0 and q.SysQuestCode in (" +
                keys + ")");
    db::Statement a(tr, "select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct from Answer where "
                        "SysQuestLevel = 0 and SysQuestCode in (" +
                            keys + ") order by SysQuestCode, AnsCode");
    for (int i = 0; i < quests.size(); ++i) {
        q.bind(QStringLiteral("K%1").arg(i), quests[i].SysQuestCode);
        a.bind(QStringLiteral("K%1").arg(i), quests[i].SysQuestCode);
    }
    q.execute();
    const int questions = int(q.fetchAll().size());
    a.execute();
    // The result is question rows plus option rows. runSuite expects five per question: one
    // question row and four options, as in the generated bank.
    return questions + int(a.fetchAll().size());
}

// Floor of the protocol: the same rows, complete at their insert, with prepared statements.
void protocolFloor(db::Connection& prot, const TestContext& ctx, const QuestList& quests,
                   const QHash<QString, QByteArray>& pictures) {
    db::Transaction tr(prot);
    // Takes the next value of the GN_PROTCODE generator. It becomes the key that ties together the
    // header, topic, question and option rows inserted below.
    const int code = db::scalar(tr, "select gen_id(GN_PROTCODE, 1) from rdb$database").toInt();
    // Columns the writer would fill are given literal constants here (Ex, Good, Satisf, KeepQuest
    // and others), so the header costs a single insert.
    db::exec(
        tr,
        "insert into Protocol (ProtCode, CurDate, flQCardSet, ProgName, TemaText, Mark, TestName, TestType, "
        "Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner, KeepQuest, ShowAnsCnt, ShowNextDate, "
        "NextDate, QuestCnt, FIO, FirmName, PostName) values (:ProtCode, :CurDate, 0, :ProgName, :TemaText, "
        ":Mark, :TestName, :TestType, :Correct, :Wrong, :Missed, 0, 0, 0, 1, :Examiner, 0, 0, 1, :NextDate, "
        ":QuestCnt, :FIO, :FirmName, :PostName)",
        {{"ProtCode", code},
         {"CurDate", QDateTime::currentDateTime()},
         {"ProgName", ctx.ProgName},
         {"TemaText", QStringLiteral("Тема")},
         {"Mark", 1.0},
         {"TestName", ctx.TestName},
         {"TestType", 3},
         {"Correct", 1.0},
         {"Wrong", -1.0},
         {"Missed", 0.0},
         {"Examiner", ctx.Examiner},
         {"NextDate", QDate::currentDate()},
         {"QuestCnt", int(quests.size())},
         {"FIO", ctx.FIO},
         {"FirmName", ctx.FirmName},
         {"PostName", ctx.PostName}});
    db::Statement tema(
        tr, "insert into Tema (ProtCode, TemaCode, TemaLevel, TemaName) values (:ProtCode, :TemaCode, "
            ":TemaLevel, :TemaName)");
    // A topic gets a row only if at least one of its documents contributed questions (SelCnt > 0),
    // so unused topics of the composition are left out.
    for (const TTema& t : ctx.Composition)
        if (std::any_of(t.Docs.cbegin(), t.Docs.cend(), [](const TDoc& d) { return d.SelCnt > 0; })) {
            tema.bindAll({{"ProtCode", code},
                          {"TemaCode", t.TemaCode},
                          {"TemaLevel", t.TemaLevel},
                          {"TemaName", t.TemaName}});
            tema.execute();
        }
    // These statements are prepared once and executed for every question and option, which is the
    // batching this floor measures against the writer.
    db::Statement quest(
        tr, "insert into ProtQuest (ProtCode, TemaCode, TemaLevel, SysQuestCode, SysQuestLevel, "
            "QuestText, HelpFile, PictFile, PictComment, PictBody, ANSCNT, SELANS, CORRANS, BALL) "
            "values (:ProtCode, :TemaCode, :TemaLevel, :SysQuestCode, :SysQuestLevel, :QuestText, "
            ":HelpFile, :PictFile, :PictComment, :PictBody, :ANSCNT, :SELANS, :CORRANS, :BALL)");
    db::Statement ans(
        tr, "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, "
            "SelectAns, CorAns) values (:ProtCode, :SysQuestCode, :SysQuestLevel, :AnsCode, :AnsText, "
            ":Correct, :SelectAns, :CorAns)");
    for (const TQuestEl& q : quests) {
        // The body is empty when the question has no picture or its file could not be read. In
        // that case PictFile and PictBody are stored as nulls rather than as an empty blob.
        const QByteArray body = pictures.value(q.PictTmpFile);
        quest.bindAll({{"ProtCode", code},
                       {"TemaCode", q.TemaCode},
                       {"TemaLevel", q.TemaLevel},
                       {"SysQuestCode", q.SysQuestCode},
                       {"SysQuestLevel", q.SysQuestLevel},
                       {"QuestText", q.QuestText},
                       {"HelpFile", q.HelpFile},
                       {"PictFile", body.isEmpty() ? QString() : QStringLiteral(".png")},
                       {"PictComment", q.PictComment},
                       {"PictBody", body.isEmpty() ? QVariant() : QVariant(body)},
                       {"ANSCNT", 1},
                       {"SELANS", 1},
                       {"CORRANS", 1},
                       {"BALL", 1.0}});
        quest.execute();
        for (const TAnsEl& a : q.Answers) {
            ans.bindAll({{"ProtCode", code},
                         {"SysQuestCode", q.SysQuestCode},
                         {"SysQuestLevel", q.SysQuestLevel},
                         {"AnsCode", a.AnsCode},
                         {"AnsText", a.AnsText},
                         {"Correct", a.Correct},
                         {"SelectAns", a.Selected ? 1 : 0},
                         {"CorAns", a.Selected && a.Correct == 1 ? 1 : 0}});
            ans.execute();
        }
    }
    // The whole protocol is committed once, so every row of the floor is written in a single
    // transaction.
    tr.commit();
}

bool runSuite(const char* where, db::Connection& bank, db::Connection& prot) {
    // All bank reads of the suite share the connection's default transaction. Each phase is
    // committed before the next one starts.
    db::Transaction& tr = bank.defaultTransaction();
    QTemporaryDir tmp;
    Figure compose, draw, record;
    TemaList composition;
    int loadedQuestions = 0;
    for (int r = 0; r < kRepeats; ++r) {
        measure(
            compose, r, [&] { composition = CompositionLoader(tr).load(1, 0); },
            [&] { compositionFloor(tr); });
        tr.commit();

        // A warm-up draw with the seed of the timed one gives the floor its questions and lets both
        // sides read the same pages.
        const TemaList test = composeTest(composition);
        QuestList quests;
        {
            // Both this draw and the timed one use the seed r + 1, so the floor gets the same
            // questions as the timed draw. Each writes its pictures under its own path (warm… or
            // pict…).
            TestContext warm = testContext(test);
            SeededRandom random(r + 1);
            quests = TestDraw(tr, random, QDir(tmp.path()).filePath(QStringLiteral("warm%1").arg(r)))
                         .drawComposed(warm);
        }
        TestContext ctx = testContext(test);
        QuestList drawn;
        int floorRows = 0;
        measure(
            draw, r,
            [&] {
                SeededRandom random(r + 1);
                TestDraw d(tr, random, QDir(tmp.path()).filePath(QStringLiteral("pict%1").arg(r)));
                drawn = d.drawComposed(ctx);
            },
            [&] { floorRows = drawFloor(tr, quests); });
        tr.commit();
        // A mismatch in either the question count or the floor's row count ends the suite at once
        // with false, before any figures are reported.
        if (drawn.size() != quests.size() || floorRows != 5 * quests.size()) {
            std::printf("the draw loaded %d questions, the floor read %d rows for %d\n", int(drawn.size()),
                        floorRows, int(quests.size()));
            return false;
        }
        loadedQuestions = int(drawn.size());

        // The answers are set on the timed draw's list, because that list is what both the writer
        // and the floor record.
        answer(drawn);
        // The picture files are read outside the measured lambdas, so the floor's inserts carry
        // the same bodies without the file reads counting against it.
        QHash<QString, QByteArray> pictures;
        for (const TQuestEl& q : std::as_const(drawn))
            if (!q.PictTmpFile.isEmpty()) {
                QFile f(q.PictTmpFile);
                if (f.open(QIODevice::ReadOnly))
                    pictures.insert(q.PictTmpFile, f.readAll());
            }
        const ProtocolRun run{QDateTime::currentDateTime(), QDate::currentDate(), 600};
        ProtocolResult result;
        measure(
            record, r, [&] { result = ProtocolWriter(prot).write(ctx, drawn, run); },
            [&] { protocolFloor(prot, ctx, drawn, pictures); });
        // Only the writer's result is checked. protocolFloor reports failure only by throwing.
        if (!result.ok()) {
            std::printf("protocol failed: %s\n", qPrintable(result.error));
            return false;
        }
    }
    // Totals come from the composition loaded on the last pass.
    int docs = 0;
    for (const TTema& t : composition)
        docs += int(t.Docs.size());
    std::printf("%s: largest programme %d topics, %d documents, %d questions; test of %d questions "
                "(median of %d)\n",
                where, int(composition.size()), docs, questionTotal(composition), loadedQuestions, kRepeats);
    report("composition of the largest programme", compose);
    report("draw and load of the test", draw);
    report("protocol of the test", record);
    // Success rests only on the size of the last test, not on the reported timings.
    return loadedQuestions == kTestSize;
}

bool runOn(const char* where, const QString& bankFile, const QString& protFile, int questions) {
    // Settings are loaded without an ini file; only their two schema scripts are used, to build
    // the bank and protocol databases.
    const Settings settings = Settings::load(nullptr);
    db::Connection bank(paramsFor(bankFile));
    db::Connection prot(paramsFor(protFile));
    // The timer covers schema creation as well as generation, and the printed figure includes
    // both.
    QElapsedTimer t;
    t.start();
    db::createDatabaseFromScript(bank, settings.bankSchemaScript);
    db::createDatabaseFromScript(prot, settings.protSchemaScript);
    generateBank(bank, questions);
    std::printf("%s: bank of %d questions generated in %lld ms\n", where, questions,
                static_cast<long long>(t.elapsed()));
    const bool ok = runSuite(where, bank, prot);
    // Both databases are dropped after the suite, whatever its outcome, so every run starts from
    // fresh files.
    bank.drop();
    prot.drop();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The question count never falls below four per document, even when the argument is small or
    // not a number (toInt gives 0).
    const int questions = std::max(argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000, kDocuments * 4);
    return runEverywhere(QStringLiteral("bench"), [questions](const char* where, const QString& bank,
                                                              const QString& prot) {
        return runOn(where, bank, prot, questions);
    });
}
