// The designer's bulk work on a large question bank, each figure beside two yardsticks measured in
// the same run:
//   - preparing an update package, the whole export, receiving a changed package (5 % of the
//     questions reworded, 1 % added, 1 % removed, with their options) and receiving an identical one;
//   - the floor: the same rows, already in memory, inserted with prepared statements in one
//     transaction into a new database made the same way (created, schema script, rights);
//   - a gbak backup and restore of the bank (embedded engine, local files).
// Every figure is checked for its result, so a fast wrong answer fails the run.
//   bench_bankcraft [QUESTIONS [REPEATS]]   (default 100000 questions with 4 options each and a picture
//                                           of 30 KB on every 50th; 3 repetitions, medians shown)
#include "BenchBank.h"
#include "BenchTiming.h"

#include "bankcraft/core/BankCopy.h"
#include "bankcraft/core/NewDatabase.h"
#include "bankcraft/core/PackageReceipt.h"
#include "bankcraft/core/Progress.h"

#include "DbError.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <map>
#include <sys/resource.h>

using namespace benchbank;
using namespace benchtiming;

namespace {

// The content tables are compared in packages and receipts; the export list adds programmes,
// memberships, SYS and the test tables for the whole-export floor.
const QStringList kContent = {"TEMA", "DOC", "TEMADOC", "QUEST", "ANSWER"};
const QStringList kExported = {"TEMA",      "DOC", "TEMADOC", "QUEST", "ANSWER",  "PROGRAMM",
                               "QUESTPROG", "SYS", "TESTOPT", "TASK",  "TASKLIST"};

using TableRows = std::map<QString, db::Rows>;

struct Failure {
    QString what;
};

// A wrong result throws, which aborts the whole run; main prints it and returns 1.
void check(bool ok, const QString& what) {
    if (!ok)
        throw Failure{what};
}

// The owner account from the settings (createUser), unlike paramsFor, which uses the programs'
// account.
db::ConnectParams ownerParams(const QString& file, const Settings& s) {
    return bankcraft::accountParams(file, s.createUser, s.createPassword);
}

// All rows of every listed table are held in memory from one read-only committed transaction, so
// the floor later pays only for inserting.
TableRows readTables(const QString& file, const QStringList& tables, const Settings& s) {
    db::Connection conn(ownerParams(file, s));
    db::Transaction tr(conn, db::TransactionParams::readOnlyCommitted());
    TableRows out;
    for (const QString& t : tables) {
        const db::Rows rows = db::query(tr, QStringLiteral("select * from %1").arg(t));
        out[t] = rows;
    }
    tr.commit();
    return out;
}

int count(db::Connection& conn, const QString& sql) {
    db::Transaction tr(conn, db::TransactionParams::readOnlyCommitted());
    const int n = db::scalar(tr, sql).toInt();
    tr.commit();
    return n;
}

// The floor: a new database made and sealed as a copy makes and seals it, and the rows inserted with
// prepared statements in one transaction.
void insertRows(const QString& file, const TableRows& tables, const Settings& s) {
    bankcraft::NewDatabase target(file, s);
    db::Transaction tr(target.connection());
    // std::map visits tables in key order, that is alphabetically by table name, not in the order
    // of the list passed to readTables.
    for (const auto& [table, rows] : tables) {
        if (rows.isEmpty())
            continue;
        // The column names come from the table's first row; rows from one select * share them, and
        // each value is bound by position.
        const QStringList columns = rows.first().names();
        QStringList params;
        for (const QString& c : columns)
            params << u':' + c;
        db::Statement insert(tr, QStringLiteral("insert into %1 (%2) values (%3)")
                                     .arg(table, columns.join(u','), params.join(u',')));
        for (const db::Row& r : rows) {
            for (int i = 0; i < columns.size(); ++i)
                insert.bind(columns.at(i), r.at(i));
            insert.execute();
        }
    }
    tr.commit();
    target.seal();
}

void removeDatabase(const QString& file) {
    QFile::remove(file);
}

void runGbak(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("gbak"), args);
    // waitForFinished(-1) waits without a timeout. A failed start, a crash or a non-zero exit code
    // fails the run with the arguments and gbak's standard error.
    check(
        p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
        QStringLiteral("gbak %1: %2").arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError())));
}

// A package of the bank that a later edition changed: 5 % of the questions reworded, 1 % removed with
// their options, 1 % added with four options each.
void changePackage(const QString& file, int questions, const Settings& s) {
    db::Connection conn(ownerParams(file, s));
    db::Transaction& tr = conn.defaultTransaction();
    // Example with 100000 questions: codes 1 to 100000 with mod 20 = 1 give 5000 rows, which is
    // questions/20.
    check(db::exec(tr,
                   "update QUEST set QuestText = QuestText || ' (ред. 2)' where mod(SysQuestCode, 20) = 1") ==
              questions / 20,
          "reworded questions");
    // Options go before their questions; mod 100 = 2 never coincides with mod 20 = 1, so no
    // reworded question is removed.
    db::exec(tr, "delete from ANSWER where mod(SysQuestCode, 100) = 2");
    check(db::exec(tr, "delete from QUEST where mod(SysQuestCode, 100) = 2") == questions / 100,
          "removed questions");
    db::Statement quest(
        tr, "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
            "RazdCode, GlavaCode, ParaCode, QuestCode, QuestText, HelpFile) values (:C, 1, 1, 0, 1, "
            "0, 1, 1, 1, :C, :Text, 'DOC1\\Index.htm')");
    db::Statement ans(
        tr, "insert into ANSWER (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (:C, 1, "
            ":A, :Text, :K)");
    // The new questions take codes after the last one, at SysQuestLevel 1. Example: 100001 to
    // 101000 for 100000 questions.
    for (int q = questions + 1; q <= questions + questions / 100; ++q) {
        quest.bindAll({{"C", q}, {"Text", QStringLiteral("Новый вопрос %1. %2?").arg(q).arg(words(q, 24))}});
        quest.execute();
        for (int a = 1; a <= 4; ++a) {
            ans.bindAll({{"C", q}, {"A", a}, {"Text", words(q + a, 8)}, {"K", a == 1}});
            ans.execute();
        }
    }
    tr.commit();
}

// Wall-clock time, and beside it the processor time of the process (the embedded engine's threads
// included), which other work on a shared machine disturbs less.
struct Yardsticks {
    Figure wall, cpu;
};

qint64 cpuMicroseconds(const std::function<void()>& f) {
    const std::clock_t start = std::clock();
    f();
    // std::clock counts processor time of the whole process, embedded engine threads included, and
    // is converted to microseconds.
    return qint64(std::clock() - start) * 1000000 / CLOCKS_PER_SEC;
}

// Processor time of gbak, a child process.
qint64 childCpuMicroseconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    // RUSAGE_CHILDREN accumulates over all terminated children, so callers take the difference
    // around gbak; user and system time are added together.
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

void measureBoth(Yardsticks& y, int repetition, const std::function<void()>& actual,
                 const std::function<void()>& floor) {
    // Each wall-clock measurement wraps one processor-time measurement of the same side, so both
    // yardsticks share measure's alternating order.
    measure(
        y.wall, repetition, [&] { y.cpu.actual << cpuMicroseconds(actual); },
        [&] { y.cpu.floor << cpuMicroseconds(floor); });
}

void reportLine(const char* what, const Figure& f, qint64 gbak) {
    const double a = double(median(f.actual)) / 1000.0;
    const double b = double(median(f.floor)) / 1000.0;
    const double g = double(gbak) / 1000.0;
    // The ratios divide the figure's median by the floor's median and by the single gbak median.
    std::printf("  %-34s %10.0f ms   floor %10.0f ms  x%5.2f   gbak %10.0f ms  x%5.2f\n", what, a, b, a / b,
                g, a / g);
}

int run(const QString& dir, int questions, int repeats) {
    const Settings s = Settings::load(nullptr);
    const auto path = [&](const QString& name) { return QDir(dir).filePath(name); };
    const QString bankFile = path("bank.fdb");
    bankcraft::NoProgress progress;

    QElapsedTimer t;
    t.start();
    {
        // Generated without forced writes, which the bank gets back before anything is measured.
        db::ConnectParams generating = paramsFor(bankFile);
        generating.forcedWrites = false;
        db::Connection bank(generating);
        db::createDatabaseFromScript(bank, s.bankSchemaScript);
        generateBank(bank, questions);
        db::Transaction& tr = bank.defaultTransaction();
        // One row each in the SYS, TESTOPT, TASK and TASKLIST tables keeps those tables non-empty
        // for the whole export and its floor.
        for (const auto& [param, content] :
             {std::pair{"VersionDB", "2.2_DEMO"}, {"DBType", "BTZ"}, {"CurLevel", "1"}})
            db::exec(tr, "insert into SYS (Param, Content) values (:P, :C)", {{"P", param}, {"C", content}});
        db::exec(tr, "insert into TESTOPT (TestCode, TestName, TestType) values (1, 'Экзамен', 1)");
        db::exec(tr, "insert into TASK (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (1, "
                     "'Тест', 1, 0, 1)");
        db::exec(
            tr,
            "insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values "
            "(1, 1, 0, 1, 0, 10, 1)");
        tr.commit();
        // Example: 100000 questions give 2000 pictures.
        check(count(bank, "select count(*) from QUEST where PictBody is not null") ==
                  questions / kPictureEvery,
              "pictures");
        // Forced writes take effect only on reopening; the monitoring table then confirms them
        // before anything is timed.
        bank.close();
        generating.forcedWrites = true;
        bank.setParams(generating);
        bank.open();
        check(count(bank, "select MON$FORCED_WRITES from MON$DATABASE") == 1, "forced writes of the bank");
    }
    std::printf("bank of %d questions, %d options, %d pictures of %d KB generated in %lld ms (%.0f MB)\n",
                questions, questions * 4, questions / kPictureEvery, kPictureBytes / 1024,
                static_cast<long long>(t.elapsed()), double(QFileInfo(bankFile).size()) / 1048576.0);

    // The packages received: one as prepared, one of a later edition.
    const QString identical = path("identical.fdb");
    const QString changed = path("changed.fdb");
    {
        db::Connection bank(paramsFor(bankFile));
        // The identical package is prepared once, outside the timing. The changed one is a copy of
        // it, modified afterwards.
        bankcraft::prepareUpdatePackage(bank, identical, s, progress);
    }
    check(QFile::copy(identical, changed), "copy of the package");
    changePackage(changed, questions, s);

    // The snapshots are read once, before the loop, and serve every repetition's floor.
    const TableRows bankContent = readTables(bankFile, kContent + QStringList{"SYS"}, s);
    const TableRows bankExport = readTables(bankFile, kExported, s);
    const TableRows changedContent = readTables(changed, kContent, s);

    Yardsticks package, exported, receiveChanged, receiveSame;
    QList<qint64> creation, gbak, gbakCpu;
    for (int r = 0; r < repeats; ++r) {
        // The cost of an empty sealed database is timed on its own and reported apart from the
        // figures.
        creation << timed([&] { bankcraft::NewDatabase(path("empty.fdb"), s).seal(); });
        removeDatabase(path("empty.fdb"));

        measureBoth(
            package, r,
            [&] {
                db::Connection bank(paramsFor(bankFile));
                bankcraft::prepareUpdatePackage(bank, path("package.fdb"), s, progress);
            },
            [&] { insertRows(path("floor.fdb"), bankContent, s); });
        {
            db::Connection p(ownerParams(path("package.fdb"), s));
            check(count(p, "select count(*) from ANSWER") == questions * 4, "answers of the package");
        }
        removeDatabase(path("package.fdb"));
        removeDatabase(path("floor.fdb"));

        measureBoth(
            exported, r,
            [&] {
                db::Connection bank(paramsFor(bankFile));
                bankcraft::exportBank(bank, path("export.fdb"), s, bankcraft::ExportChoice::wholeBank(),
                                      progress);
            },
            [&] { insertRows(path("floor.fdb"), bankExport, s); });
        {
            db::Connection e(ownerParams(path("export.fdb"), s));
            check(count(e, "select count(*) from QUESTPROG") == int(bankExport.at("QUESTPROG").size()),
                  "memberships of the export");
        }
        removeDatabase(path("export.fdb"));
        removeDatabase(path("floor.fdb"));

        // Each receipt works on a fresh copy of the bank, made outside the timing, so both
        // receipts start from the same state.
        const auto receive = [&](Yardsticks& y, const QString& pkg, const TableRows& rows, int inserted,
                                 int updated, int deleted) {
            check(QFile::copy(bankFile, path("receiver.fdb")), "copy of the bank");
            bankcraft::ReceiptCounts counts;
            measureBoth(
                y, r,
                [&] {
                    db::Connection bank(paramsFor(path("receiver.fdb")));
                    bankcraft::PackageReceipt receipt(pkg, s);
                    counts = receipt.receive(bank, progress);
                },
                [&] { insertRows(path("floor.fdb"), rows, s); });
            // The fourth table counted must be QUEST; the check verifies the name as well as the
            // three counts.
            const bankcraft::MergeCounts q = counts.at(3).second;
            check(counts.at(3).first == "QUEST" && q.inserted == inserted && q.updated == updated &&
                      q.deleted == deleted,
                  QStringLiteral("questions received: %1 new, %2 changed, %3 removed")
                      .arg(q.inserted)
                      .arg(q.updated)
                      .arg(q.deleted));
            removeDatabase(path("receiver.fdb"));
            removeDatabase(path("floor.fdb"));
        };
        // Example with 100000 questions: 1000 new, 5000 changed and 1000 removed.
        receive(receiveChanged, changed, changedContent, questions / 100, questions / 20, questions / 100);
        receive(receiveSame, identical, bankContent, 0, 0, 0);

        // Child processor time is cumulative, so it is read before and after the two gbak runs.
        const qint64 childCpu = childCpuMicroseconds();
        gbak << timed([&] {
            // -b backs up the bank to bank.fbk; -c then restores it into a new file.
            runGbak({"-b", "-user", s.createUser, bankFile, path("bank.fbk")});
            runGbak({"-c", "-user", s.createUser, path("bank.fbk"), path("restored.fdb")});
        });
        gbakCpu << childCpuMicroseconds() - childCpu;
        removeDatabase(path("bank.fbk"));
        removeDatabase(path("restored.fdb"));
    }
    std::printf(
        "embedded engine, median of %d; floor: the same rows inserted into a new database; gbak: backup "
        "and restore of the bank\n",
        repeats);
    std::printf("  %-34s %10.0f ms\n", "new database (script and rights)", double(median(creation)) / 1000.0);
    const std::pair<const char*, Yardsticks*> figures[] = {{"update package", &package},
                                                           {"whole export", &exported},
                                                           {"receipt, 5% / 1% / 1% changed", &receiveChanged},
                                                           {"receipt, identical package", &receiveSame}};
    std::printf("wall-clock time:\n");
    for (const auto& [what, y] : figures)
        reportLine(what, y->wall, median(gbak));
    std::printf("processor time:\n");
    for (const auto& [what, y] : figures)
        reportLine(what, y->cpu, median(gbakCpu));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 from toInt, so the defaults are replaced by the floors: at
    // least 2000 questions (4 per document) and 1 repetition.
    const int questions = std::max(argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000, kDocuments * 4);
    const int repeats = std::max(argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3, 1);
    // The folder outlives run and is removed when main returns.
    QTemporaryDir dir;
    try {
        return run(dir.path(), questions, repeats);
    } catch (const db::Error& e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
    } catch (const Failure& f) {
        std::printf("wrong result: %s\n", qPrintable(f.what));
    }
    return 1;
}
