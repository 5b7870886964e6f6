// The designer's programme and document work on a large question bank (see BenchBank.h), on the
// embedded engine, each figure beside its floor measured in the same run (the same inserts, deletes
// or updates with prepared statements in one transaction, on a connection of their own):
//   - adding every question of the largest topic to an empty programme, and removing them again
//     (with the counts its test keeps for the topic's pairs);
//   - copying the largest programme into an empty one;
//   - moving the largest document into a topic without it, and into a topic that has it already
//     with its numbers taken (every question renumbered);
// and, against its limit of 0.5 s, reading again the three count lists of the programme-to-questions
// editor (programmes, topics, documents) in both modes, on the largest programme.
// Every figure is checked for its result, so a fast wrong answer fails the run.
//   bench_programmes [QUESTIONS [REPEATS [BANK]]]   (default 100000 questions, 7 repetitions, medians
//                                                   shown; BANK keeps the generated bank for later runs)
#include "AppContext.h"
#include "BenchBank.h"
#include "BenchMessages.h"
#include "BenchTiming.h"
#include "DbError.h"
#include "MessageService.h"
#include "RowSet.h"
#include "Statement.h"
#include "Transaction.h"
#include "bankcraft/core/BankKeys.h"
#include "bankcraft/core/DocMove.h"
#include "bankcraft/core/Membership.h"
#include "bankcraft/core/ProgQuestLists.h"
#include "bankcraft/core/Tdm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace benchbank;
using namespace benchtiming;
using bankcraft::CopyScope;
using bankcraft::MemberScope;
using bankcraft::Membership;

namespace {

// The programme code that the add and remove figures write into. Setup creates it at level 0 with
// ProgNum equal to its code, and `emptyProgramme` clears its members after each figure so that
// every add starts from nothing.
constexpr int kAddTarget = 901;  // the empty programme the topic is added to
// The programme code that the copy figure writes into. Each copy's reset checks it and then
// empties it again, so the next repetition copies into an empty programme.
constexpr int kCopyTarget = 902; // the empty programme the largest one is copied into
// The task that setup creates for `kAddTarget`. Its TaskList lines are what `taskLines` counts,
// what `fillAddTarget` writes one per document of the topic, and what the removal must delete.
constexpr int kTask = 901;       // a test of kAddTarget counting the largest topic's pairs
// Used only by `reportLimit`. The median processor time of rereading the count lists must stay
// strictly below this many milliseconds.
constexpr double kListLimitMs = 500.0;

// Thrown by `check` and caught at the end of `main`. It prints "wrong result" and exits with 2,
// the same code as a database error.
struct Failure {
    QString what;
};

void check(bool ok, const QString& what) {
    if (!ok)
        throw Failure{what};
}

// Any message is a failure of the run: the designer's work reports its errors that way. Its
// questions are answered "Да", as the user who asked for the work would answer them.
class AgreeingMessages : public CountingMessages {
  public:
    bool question(const QString&, const QString&, Default) override { return true; }
};

// Runs statements in one transaction of the floor's connection and commits.
void inOne(db::Connection& conn, const std::function<void(db::Transaction&)>& work) {
    // The commit is reached only when `work` returns normally. An exception from `work`, a
    // `Failure` included, passes on to `main` without it.
    db::Transaction tr(conn);
    work(tr);
    tr.commit();
}

// Reads the first column of the first row as an int in a read-only committed transaction of its
// own. A null result, such as `min` over no rows, becomes 0 through `QVariant::toInt`.
int scalar(db::Connection& conn, const QString& sql, const QVariantMap& params = {}) {
    db::Transaction tr(conn, db::TransactionParams::readOnlyCommitted());
    const int n = db::scalar(tr, sql, params).toInt();
    tr.commit();
    return n;
}

// Each row's first two columns become a code and level pair. Callers also use it for TemaDoc's
// DocCode and DocLevel pairs, not only for question keys.
QList<bankcraft::QuestKey> questionKeys(db::Connection& conn, const QString& sql,
                                        const QVariantMap& params = {}) {
    db::Transaction tr(conn, db::TransactionParams::readOnlyCommitted());
    QList<bankcraft::QuestKey> keys;
    for (const db::Row& r : db::query(tr, sql, params))
        keys.append({r.at(0).toInt(), r.at(1).toInt()});
    tr.commit();
    return keys;
}

// The floor of the add and copy figures: plain inserts at programme level 0. The statement is
// prepared once and rebound for each key, all inside the caller's transaction.
void insertMembers(db::Transaction& tr, int prog, const QList<bankcraft::QuestKey>& keys) {
    db::Statement st(
        tr, QStringLiteral("insert into QUESTPROG (PROGCODE, PROGLEVEL, SYSQUESTCODE, SYSQUESTLEVEL) "
                           "values (:P, 0, :C, :L)"));
    for (const bankcraft::QuestKey& k : keys) {
        st.bindAll({{"P", prog}, {"C", k.code}, {"L", k.level}});
        st.execute();
    }
}

// Processor time of the whole process in microseconds, every thread included. Nanoseconds are
// truncated; for example, 2 s plus 999 ns gives 2000000 µs.
qint64 processCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// A figure in wall-clock time and in the process's processor time: on a machine shared with other
// work the first grows with the load, the second hardly.
struct Timed {
    // Each Figure keeps two lists, `actual` and `floor`, with one entry per run, so a Timed
    // carries four lists.
    Figure wall, cpu;
};

// The processor clock is read before and after the wall-clock `timed` call. Both lists therefore
// get one entry for the same run of `work`.
void timeInto(QList<qint64>& wall, QList<qint64>& cpu, const std::function<void()>& work) {
    const qint64 before = processCpuUs();
    wall << timed(work);
    cpu << processCpuUs() - before;
}

// Runs the work and its floor in turn, each from the same starting state that `reset` restores
// (untimed), the floor first on every other repetition.
void measureUndone(Timed& figure, int repetition, const std::function<void()>& actual,
                   const std::function<void()>& floor, const std::function<void()>& reset) {
    const auto runActual = [&] { timeInto(figure.wall.actual, figure.cpu.actual, actual); };
    const auto runFloor = [&] { timeInto(figure.wall.floor, figure.cpu.floor, floor); };
    // With an odd repetition the floor runs first. For example, repetition 0 runs actual then
    // floor, and repetition 1 runs floor then actual, so each side runs second in about half the
    // repetitions.
    if (repetition % 2) {
        runFloor();
        // `reset` also holds each figure's result check. The floor's work is therefore checked
        // exactly like the designer's before the state is restored.
        reset();
        runActual();
    } else {
        runActual();
        reset();
        runFloor();
    }
    // The second run is checked and undone as well, leaving the bank as it was before the call for
    // the next figure or repetition.
    reset();
}

// The ratio that counts is the processor time's; the wall-clock figure is shown beside it.
bool reportRatio(const char* what, const Timed& f) {
    // The floor's median is raised to at least 1 µs so that the division never reaches zero. For
    // example, a median actual of 1800 µs over a floor of 1200 µs gives 1.5.
    const auto ratioOf = [](const Figure& x) {
        return double(median(x.actual)) / std::max<double>(1.0, double(median(x.floor)));
    };
    const double ratio = ratioOf(f.cpu);
    std::printf("  %-32s processor %8.2f ms  floor %8.2f ms  ratio %5.2f %s | wall %8.2f ms  floor %8.2f ms  "
                "ratio %5.2f\n",
                what, median(f.cpu.actual) / 1000.0, median(f.cpu.floor) / 1000.0, ratio,
                ratio <= 1.5 ? "ok  " : "OVER", median(f.wall.actual) / 1000.0, median(f.wall.floor) / 1000.0,
                ratioOf(f.wall));
    // The ratio limit is inclusive: 1.5 passes and anything above it is OVER. Only the processor
    // ratio decides; the wall-clock ratio is printed beside it.
    return ratio <= 1.5;
}

// The median is converted from microseconds to milliseconds and compared strictly with
// `kListLimitMs`, so exactly 500.0 ms is OVER.
bool reportLimit(const char* what, const QList<qint64>& us) {
    const double ms = double(median(us)) / 1000.0;
    const bool ok = ms < kListLimitMs;
    std::printf("  %-36s %9.2f ms   limit %7.1f ms   %s\n", what, ms, kListLimitMs, ok ? "ok" : "OVER");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 through `toInt`, and `std::max` then raises any count to at
    // least four questions per document.
    const int questions = std::max(argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000, kDocuments * 4);
    // At least one repetition, so every median below has at least one value.
    const int repeats = std::max(argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 7, 1);
    // The bank file and the ini live in this directory and disappear with it when `main` returns.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("bench_programmes.fdb");
    bool ok = true;
    try {
        // A bank kept from an earlier run (the optional third argument) saves generating it again.
        const QString kept = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
        // A kept bank is copied in and used as it is, whatever QUESTIONS says. A bank is generated
        // only when no BANK is given or the copy fails. After generating, it is saved to BANK when
        // a path was given.
        if (kept.isEmpty() || !QFile::copy(kept, file)) {
            createTimedBank(file, questions);
            if (!kept.isEmpty())
                QFile::copy(file, kept);
        }
        // The floor's own connection to the same file, kept apart from the designer's connection
        // in `ctx`. Every floor, check and reset runs through it.
        db::Connection floorConn(paramsFor(file));
        floorConn.open();

        // ---- what the figures work on ----
        const int largestTopic =
            scalar(floorConn, "select first 1 TemaCode from Quest group by TemaCode order by "
                              "count(*) desc, TemaCode");
        // Ties are broken by the smaller code, because the order also sorts by ProgCode, and
        // likewise by TemaCode for the topic. Reruns on the same bank therefore pick the same
        // topic and programme.
        const int largestProg =
            scalar(floorConn, "select first 1 ProgCode from QuestProg group by ProgCode order "
                              "by count(*) desc, ProgCode");
        // The document moved: the first of the largest topic; its questions numbered 1, 2, ... at
        // section 1, chapter 1, paragraph 1. The renumbering target has it already, with 50 questions
        // numbered 1 to 50 at that place; the other target has it not.
        const int doc =
            scalar(floorConn, "select min(DocCode) from Quest where TemaCode = :T", {{"T", largestTopic}});
        // Topic 1, or 2 when the largest topic is 1, so the renumbering target is never the
        // source.
        const int renumberTarget = largestTopic == 1 ? 2 : 1;
        // Topic 3, or 4 when the largest topic is 3. It never equals the source or the renumbering
        // target; for example, a largest topic of 3 gives targets 1 and 4.
        const int plainTarget = largestTopic == 3 ? 4 : 3;
        // Sorted by SysQuestCode. The i-th key gets number i + 1 in setup and in `moveBack`, and
        // number 51 + i in the renumbering floor.
        const QList<bankcraft::QuestKey> moving = questionKeys(
            floorConn,
            "select SysQuestCode, SysQuestLevel from Quest where TemaCode = :T and DocCode = :D order by "
            "SysQuestCode",
            {{"T", largestTopic}, {"D", doc}});
        // Setup in one transaction before any timing: the two target programmes, the task, the
        // moving document numbered from 1, and the renumbering target holding the same document
        // with numbers 1 to 50 already taken.
        inOne(floorConn, [&](db::Transaction& tr) {
            db::exec(
                tr,
                "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (:C, 0, :C, 'Пустая')",
                {{"C", kAddTarget}});
            db::exec(
                tr,
                "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (:C, 0, :C, 'Копия')",
                {{"C", kCopyTarget}});
            db::exec(
                tr,
                "insert into TASK (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (:C, 'Тест', "
                ":P, 0, 1)",
                {{"C", kTask}, {"P", kAddTarget}});
            // Every moving question is put at section 1, chapter 1, paragraph 1, so its numbers
            // collide with the target's 50 at that same place.
            db::Statement number(tr,
                                 "update QUEST set RazdCode = 1, GlavaCode = 1, ParaCode = 1, QuestCode = :N "
                                 "where SysQuestCode = :C and SysQuestLevel = :L");
            for (int i = 0; i < moving.size(); ++i) {
                number.bindAll({{"N", i + 1}, {"C", moving[i].code}, {"L", moving[i].level}});
                number.execute();
            }
            // Linking the document to the renumbering target is what makes that move find its
            // numbers taken. The plain target gets no such link.
            db::exec(tr, "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (:T, 0, :D, 0)",
                     {{"T", renumberTarget}, {"D", doc}});
            db::Statement own(
                tr, "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, "
                    "DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (:C, 0, :T, "
                    "0, :D, 0, 1, 1, 1, :N, 'Вопрос')");
            // These 50 questions get codes `questions + 1` to `questions + 50`. `movedTo` counts
            // only codes up to `questions`, so they are left out of its count.
            for (int n = 1; n <= 50; ++n) {
                own.bindAll({{"C", questions + n}, {"T", renumberTarget}, {"D", doc}, {"N", n}});
                own.execute();
            }
        });
        // Read after setup. The 50 added questions sit in the renumbering target, never the
        // largest topic, so they are not in this list.
        const QList<bankcraft::QuestKey> topicQuestions =
            questionKeys(floorConn, "select SysQuestCode, SysQuestLevel from Quest where TemaCode = :T",
                         {{"T", largestTopic}});
        const QList<bankcraft::QuestKey> progQuestions =
            questionKeys(floorConn, "select SysQuestCode, SysQuestLevel from QuestProg where ProgCode = :P",
                         {{"P", largestProg}});
        // Reuses `questionKeys` for the topic's document pairs and keeps only each DocCode.
        const QList<int> topicDocs = [&] {
            QList<int> docs;
            for (const bankcraft::QuestKey& k :
                 questionKeys(floorConn, "select DocCode, DocLevel from TemaDoc where TemaCode = :T",
                              {{"T", largestTopic}}))
                docs << k.code;
            return docs;
        }();
        // Qt's list sizes are `qsizetype`, so they are cast to `long long` to match `%lld`.
        std::printf(
            "largest topic %d: %lld questions in %lld documents; largest programme %d: %lld questions; "
            "document %d: %lld questions\n",
            largestTopic, static_cast<long long>(topicQuestions.size()),
            static_cast<long long>(topicDocs.size()), largestProg,
            static_cast<long long>(progQuestions.size()), doc, static_cast<long long>(moving.size()));

        // Counts every message shown. The count is checked to be zero once all the work is done.
        AgreeingMessages messages;
        AppContext ctx(ProgramKind::Bankcraft, dir.path(), dir.path(),
                       QDir(dir.path()).filePath("bankcraft.INI"), &messages);
        // The designer's connection is opened on the same file as `floorConn`, so each side sees
        // the other's committed changes.
        ctx.DB_BTZ().setParams(paramsFor(file));
        // Level 0, the level that every code and key in this run carries.
        ctx.CurLevel = 0;
        bankcraft::Tdm dm(ctx);
        Membership membership(dm);
        // Counted on the floor's connection, so it sees only what the designer or the floor has
        // committed.
        const auto members = [&](int prog) {
            return scalar(floorConn, "select count(*) from QuestProg where ProgCode = :P", {{"P", prog}});
        };
        const auto taskLines = [&] {
            return scalar(floorConn, "select count(*) from TaskList where TaskCode = :C", {{"C", kTask}});
        };
        // Removes every member of `prog` in a transaction of its own. It is used only as an
        // untimed reset.
        const auto emptyProgramme = [&](int prog) {
            inOne(floorConn, [&](db::Transaction& tr) {
                db::exec(tr, "delete from QuestProg where ProgCode = :P", {{"P", prog}});
            });
        };
        // The added topic and its test's counts, as a removal finds them.
        const auto fillAddTarget = [&] {
            // The starting state of a removal: all of the topic's questions in `kAddTarget` and
            // one TaskList line per topic document with QuestCnt 1. It runs before each removal
            // figure and again as that figure's reset.
            inOne(floorConn, [&](db::Transaction& tr) {
                insertMembers(tr, kAddTarget, topicQuestions);
                db::Statement line(tr,
                                   "insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, "
                                   "QuestCnt, Grp) values (:C, :T, 0, :D, 0, 1, 0)");
                for (int d : topicDocs) {
                    line.bindAll({{"C", kTask}, {"T", largestTopic}, {"D", d}});
                    line.execute();
                }
            });
        };

        // ---- adding a topic, removing it ----
        Timed add, remove;
        // Each repetition measures an add, refills the programme, measures a removal, and then
        // empties the programme for the next add.
        for (int r = 0; r < repeats; ++r) {
            measureUndone(
                add, r,
                [&] {
                    // `add` returns how many questions it wrote, and that must equal the topic's
                    // size.
                    check(membership.add({kAddTarget, 0}, MemberScope::topic({largestTopic, 0})) ==
                              topicQuestions.size(),
                          "adding the topic wrote another number of questions");
                },
                [&] {
                    // Inserts the same keys through one prepared statement with no membership
                    // logic.
                    inOne(floorConn,
                          [&](db::Transaction& tr) { insertMembers(tr, kAddTarget, topicQuestions); });
                },
                [&] {
                    // The count must match after the designer's add and after the floor alike;
                    // then the programme is emptied for the other side.
                    check(members(kAddTarget) == topicQuestions.size(), "the topic is not in the programme");
                    emptyProgramme(kAddTarget);
                });
            fillAddTarget();
            measureUndone(
                remove, r,
                [&] {
                    // `remove` returns how many members it deleted. Its handling of the task's
                    // counts is checked in the reset through `taskLines`.
                    check(membership.remove({kAddTarget, 0}, MemberScope::topic({largestTopic, 0})) ==
                              topicQuestions.size(),
                          "removing the topic deleted another number of questions");
                },
                [&] {
                    // One delete per question, then one TaskList delete per topic document,
                    // limited to tasks of `kAddTarget`.
                    inOne(floorConn, [&](db::Transaction& tr) {
                        db::Statement del(tr,
                                          "delete from QUESTPROG where PROGCODE = :P AND PROGLEVEL = 0 AND "
                                          "SYSQUESTCODE = :C AND SYSQUESTLEVEL = :L");
                        for (const bankcraft::QuestKey& k : topicQuestions) {
                            del.bindAll({{"P", kAddTarget}, {"C", k.code}, {"L", k.level}});
                            del.execute();
                        }
                        db::Statement lines(tr,
                                            "Delete from TaskList where DocCode= :D AND DocLevel= 0 AND "
                                            "TemaCode= :T AND TemaLevel= 0 AND TaskCode IN (Select TaskCode "
                                            "from Task where ProgCode= :P AND ProgLevel= 0)");
                        for (int d : topicDocs) {
                            lines.bindAll({{"D", d}, {"T", largestTopic}, {"P", kAddTarget}});
                            lines.execute();
                        }
                    });
                },
                [&] {
                    // Both the members and the task's lines must be gone before `fillAddTarget`
                    // restores them for the other side.
                    check(members(kAddTarget) == 0 && taskLines() == 0, "the topic or its counts stayed");
                    fillAddTarget();
                });
            // The last reset leaves the programme filled, so it is emptied here to give the next
            // repetition's add an empty start.
            emptyProgramme(kAddTarget);
        }

        // ---- copying the largest programme ----
        Timed copy;
        for (int r = 0; r < repeats; ++r)
            measureUndone(
                copy, r,
                [&] {
                    // All topics of the largest programme are copied, and `copy` must report
                    // exactly as many questions as that programme holds.
                    check(membership.copy({largestProg, 0}, {kCopyTarget, 0}, CopyScope::allTopics()) ==
                              progQuestions.size(),
                          "the copy wrote another number of questions");
                },
                [&] {
                    // The copy floor inserts the programme's known keys and never reads the source
                    // programme.
                    inOne(floorConn,
                          [&](db::Transaction& tr) { insertMembers(tr, kCopyTarget, progQuestions); });
                },
                [&] {
                    // The copy must be whole after either side; then it is emptied for the other
                    // side.
                    check(members(kCopyTarget) == progQuestions.size(), "the copy is not whole");
                    emptyProgramme(kCopyTarget);
                });

        // ---- moving the document ----
        const auto moveBack = [&] {
            // Undoes either move: the plain target's link is dropped, the source link is restored,
            // and every question returns to the largest topic numbered 1 to n. The renumbering
            // target's link comes from setup and stays.
            inOne(floorConn, [&](db::Transaction& tr) {
                db::exec(tr, "delete from TemaDoc where TemaCode = :T and DocCode = :D",
                         {{"T", plainTarget}, {"D", doc}});
                db::exec(tr,
                         "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (:T, 0, :D, 0)",
                         {{"T", largestTopic}, {"D", doc}});
                db::Statement back(tr, "update QUEST set TemaCode = :T, TemaLevel = 0, QuestCode = :N where "
                                       "SysQuestCode = :C and SysQuestLevel = :L");
                for (int i = 0; i < moving.size(); ++i) {
                    back.bindAll(
                        {{"T", largestTopic}, {"N", i + 1}, {"C", moving[i].code}, {"L", moving[i].level}});
                    back.execute();
                }
            });
        };
        // The bound `SysQuestCode <= questions` leaves out the 50 setup questions. For example,
        // after the renumbering move it counts only the moved questions, not those plus 50.
        const auto movedTo = [&](int topic) {
            return scalar(floorConn,
                          "select count(*) from Quest where TemaCode = :T and DocCode = :D and "
                          "SysQuestCode <= :Q",
                          {{"T", topic}, {"D", doc}, {"Q", questions}});
        };
        Timed movePlain, moveRenumber;
        for (int r = 0; r < repeats; ++r) {
            measureUndone(
                movePlain, r,
                [&] {
                    // The plain target does not hold the document, so no question should need a
                    // new number.
                    const auto result =
                        bankcraft::moveDocument(dm, {largestTopic, 0}, {doc, 0}, {plainTarget, 0});
                    check(result.moved == moving.size() && result.renumbered == 0,
                          "the plain move went wrong");
                },
                [&] {
                    // The floor of the plain move: link the target, move the document's questions
                    // by topic and document in one update, and then unlink the source.
                    inOne(floorConn, [&](db::Transaction& tr) {
                        const QVariantMap p{{"A", largestTopic}, {"B", plainTarget}, {"D", doc}};
                        db::exec(
                            tr,
                            "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (:B, 0, "
                            ":D, 0)",
                            p);
                        db::exec(
                            tr,
                            "Update QUEST set TemaCode= :B, TemaLevel= 0 where TemaCode= :A AND TemaLevel= "
                            "0 AND DocCode= :D AND DocLevel= 0",
                            p);
                        db::exec(
                            tr,
                            "Delete from TemaDoc where TemaCode= :A AND TemaLevel= 0 AND DocCode= :D AND "
                            "DocLevel= 0",
                            p);
                    });
                },
                [&] {
                    check(movedTo(plainTarget) == moving.size(), "the document is not in the target");
                    moveBack();
                });
            measureUndone(
                moveRenumber, r,
                [&] {
                    // The target already uses numbers 1 to 50 at the same place, so every moved
                    // question must be renumbered.
                    const auto result =
                        bankcraft::moveDocument(dm, {largestTopic, 0}, {doc, 0}, {renumberTarget, 0});
                    check(result.moved == moving.size() && result.renumbered == moving.size(),
                          "the renumbering move went wrong");
                },
                [&] {
                    // Each question gets number 51 + i, placing it after the target's 50. The
                    // target is already linked, so only the source's link is deleted.
                    inOne(floorConn, [&](db::Transaction& tr) {
                        db::Statement update(
                            tr, "Update QUEST set TemaCode= :B, TemaLevel= 0, QuestCode= :N where "
                                "SysQuestCode= :C AND SysQuestLevel= :L");
                        for (int i = 0; i < moving.size(); ++i) {
                            update.bindAll({{"B", renumberTarget},
                                            {"N", 51 + i},
                                            {"C", moving[i].code},
                                            {"L", moving[i].level}});
                            update.execute();
                        }
                        db::exec(
                            tr,
                            "Delete from TemaDoc where TemaCode= :A AND TemaLevel= 0 AND DocCode= :D AND "
                            "DocLevel= 0",
                            {{"A", largestTopic}, {"D", doc}});
                    });
                },
                [&] {
                    // The largest number must be 50 + n. For example, 120 moved questions must end
                    // at 170, whichever side did the move.
                    check(movedTo(renumberTarget) == moving.size() &&
                              scalar(floorConn,
                                     "select max(QuestCode) from Quest where TemaCode = :T and DocCode "
                                     "= :D",
                                     {{"T", renumberTarget}, {"D", doc}}) == 50 + moving.size(),
                          "the document is not renumbered in the target");
                    moveBack();
                });
        }

        // ---- the count lists of the programme-to-questions editor ----
        bankcraft::ProgQuestLists lists(dm);
        // Opens in the default mode, which the QCNT check below treats as adding.
        lists.open();
        check(lists.programmes().locate({{"PROGCODE", largestProg}, {"PROGLEVEL", 0}}),
              "no largest programme");
        // In adding mode the count must be the bank's questions outside the programme. For
        // example, 100000 questions plus the 50 added, minus a programme of 3000, gives 97050.
        check(lists.programmes().value("QCNT").toInt() == questions + 50 - int(progQuestions.size()),
              "the adding count is not the rest of the bank");
        // Wall-clock time, and the process's processor time beside it: on a machine shared with other
        // work the first grows with the load, the second does not.
        struct ListTimes {
            // The whole reread is timed in both clocks. Each list's refresh is timed separately on
            // the wall clock, for the breakdown only.
            QList<qint64> wall, cpu, progs, topics, docs;
        };
        const auto readLists = [&](ListTimes& t) {
            // At least five rounds, even when fewer repetitions were asked for.
            for (int r = 0; r < std::max(repeats, 5); ++r) {
                timeInto(t.wall, t.cpu, [&] { lists.reread(0); });
                t.progs << timed([&] { lists.programmes().refresh(); });
                t.topics << timed([&] { lists.topics().refresh(); });
                t.docs << timed([&] { lists.documents().refresh(); });
            }
        };
        ListTimes adding, removal;
        readLists(adding);
        // After switching to removal mode, the programme's count must be its own number of
        // questions.
        lists.setMode(bankcraft::ProgQuestLists::Mode::Removal);
        check(lists.programmes().value("QCNT").toInt() == progQuestions.size(),
              "the removal count is not the "
              "programme's");
        readLists(removal);
        lists.close();
        // Any message shown during the work, from an add, move or list, fails the run as a wrong
        // result.
        check(messages.count == 0, "a message was shown");

        // Every result check has passed before this point, so a wrong answer exits before any
        // figure is printed.
        std::printf("medians of %d repetitions:\n", repeats);
        // `&=` does not stop early, so every figure is printed even after one is OVER.
        ok &= reportRatio("add the largest topic", add);
        ok &= reportRatio("remove it again", remove);
        ok &= reportRatio("copy the largest programme", copy);
        ok &= reportRatio("move a document (plain)", movePlain);
        ok &= reportRatio("move a document (renumbering)", moveRenumber);
        // For each mode the wall-clock figures are printed, but only the processor time is held to
        // the limit.
        for (const auto& [what, t] : {std::pair{"adding", &adding}, std::pair{"removal", &removal}}) {
            std::printf(
                "  count lists, %-7s mode: wall %8.2f ms (programmes %.2f, topics %.2f, documents %.2f), "
                "processor %8.2f ms\n",
                what, median(t->wall) / 1000.0, median(t->progs) / 1000.0, median(t->topics) / 1000.0,
                median(t->docs) / 1000.0, median(t->cpu) / 1000.0);
            ok &= reportLimit("  the same, processor time", t->cpu);
        }
    } catch (const db::Error& e) {
        // A database error exits with 2, like a wrong result. A figure over its floor or limit
        // exits with 1.
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 2;
    } catch (const Failure& f) {
        std::printf("wrong result: %s\n", qPrintable(f.what));
        return 2;
    }
    // Reached only when no exception was thrown. `ok` then decides between 0 and 1.
    std::printf(ok ? "all within their floors and limits\n" : "SOME FIGURE IS OVER\n");
    return ok ? 0 : 1;
}
