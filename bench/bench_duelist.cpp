// Opening "Сроки проверки знаний" on a large protocol database, each figure beside its floor (the
// bare select of the columns the list reads, fetched into rows) measured in the same run:
//   - the list: reading the protocols, the latest one per employee, programme and type, and the
//     rows of the first filter;
//   - the window: the same and the window with its filters and grid, as the menu item opens it.
// Runs on the embedded engine and, when ZELV_TEST_SERVER (and ZELV_TEST_SERVER_DIR) name a server,
// also against that server. The opening must stay under 1 s embedded and 2 s over the server.
//   bench_duelist [PROTOCOLS [EMPLOYEES]]   (default 100000 protocols of 2000 employees)
#include "AppContext.h"
#include "Connection.h"
#include "DbError.h"
#include "MessageService.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "Statement.h"
#include "Transaction.h"
#include "protocols/DueList.h"
#include "protocols/TfmDueList.h"

#include "BenchBank.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace protocols;
using namespace benchtiming;

namespace {

constexpr int kRepeats = 5;
constexpr int kFirms = 12;
constexpr int kPosts = 25;
constexpr int kProgrammes = 20;
constexpr int kCardSets = 4;

// No window of the benchmark asks anything; whatever would be shown is printed.
class PrintedMessages : public MessageService {
  public:
    void show(const QString& caption, const QString& text, Icon) override {
        std::printf("message %s: %s\n", qPrintable(caption), qPrintable(text));
    }
    bool question(const QString&, const QString& text, Default) override {
        std::printf("question: %s\n", qPrintable(text));
        return false;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

const QStringList kTestNames = {QStringLiteral("Аттестация"), QStringLiteral("Проверка знаний"),
                                QStringLiteral("Предэкзаменационная подготовка")};

// Every employee is tested again and again over ten years: mostly on a few programmes of their own,
// every fifth time on a card of their card set, under one of three testing types; nine tests in ten
// set a next test one to three years on.
void generate(db::Connection& conn, int protocols, int employees) {
    db::Transaction tr(conn);
    db::Statement insert(
        tr,
        "insert into Protocol (ProtCode, CurDate, FIO, FirmName, PostName, ProgName, TemaText, TestName, "
        "TestType, "
        "Correct, Wrong, Missed, Ex, Good, Satisf, Examiner, KeepQuest, ShowAnsCnt, ShowNextDate, NextDate, "
        "TestTime, QuestCnt, Mark, flQCardSet) values (:ProtCode, :CurDate, :FIO, :FirmName, :PostName, "
        ":ProgName, :TemaText, :TestName, :TestType, 1, 0, 0, 0.9, 0.75, 0.5, :Examiner, 0, 1, "
        ":ShowNextDate, "
        ":NextDate, 15, 20, :Mark, :flQCardSet)");
    const QDate start = QDate::currentDate().addYears(-10);
    const QString examiner = QStringLiteral("Председатель: Сидоров С.С.\r\nЧлен комиссии: Орлова О.О.");
    for (int i = 0; i < protocols; ++i) {
        const int emp = i % employees;
        const int round = i / employees;
        const bool card = round % 5 == 4;
        const int type = (emp + round) % 3;
        const QDate cur = start.addDays(qint64(round) * 3650 / std::max(1, protocols / employees) + emp % 60);
        const bool next = (i % 10) != 0;
        const QString prog =
            card ? QStringLiteral("Комплект %1. Билет %2").arg(emp % kCardSets + 1).arg(round % 10 + 1)
                 : QStringLiteral("Программа обучения %1").arg((emp * 3 + round % 4) % kProgrammes + 1);
        insert.bindAll({{"ProtCode", i + 1},
                        {"CurDate", QDateTime(cur, QTime(9 + emp % 8, 0))},
                        {"FIO", QStringLiteral("Сотрудник%1 Иван Петрович").arg(emp + 1, 4, 10, QChar(u'0'))},
                        {"FirmName", QStringLiteral("Предприятие %1").arg(emp % kFirms + 1)},
                        {"PostName", QStringLiteral("Должность %1").arg(emp % kPosts + 1)},
                        {"ProgName", prog},
                        {"TemaText", card ? QString() : QStringLiteral("Тема 1\r\nТема 2")},
                        {"TestName", kTestNames[type]},
                        {"TestType", type + 1},
                        {"Examiner", examiner},
                        {"ShowNextDate", next ? 1 : 0},
                        {"NextDate", next ? QVariant(cur.addYears(1 + i % 3)) : QVariant()},
                        {"Mark", type == 0 ? QVariant(double(2 + i % 4)) : QVariant(12.5 + i % 8)},
                        {"flQCardSet", card ? 1 : 0}});
        insert.execute();
    }
    db::exec(tr, QStringLiteral("SET GENERATOR GN_PROTCODE TO %1").arg(protocols));
    tr.commit();
}

bool runOn(const char* where, const QString& file, int protocols, int employees, double limitMs) {
    const Settings settings = Settings::load(nullptr);
    db::Connection conn(benchbank::paramsFor(file));
    QElapsedTimer t;
    t.start();
    db::createDatabaseFromScript(conn, settings.protSchemaScript);
    generate(conn, protocols, employees);
    std::printf("%s: %d protocols of %d employees generated in %lld ms\n", where, protocols, employees,
                static_cast<long long>(t.elapsed()));

    QTemporaryDir tmp;
    PrintedMessages messages;
    AppContext ctx(ProgramKind::Testdesk, tmp.path(), tmp.path(), QDir(tmp.path()).filePath("bench.INI"),
                   &messages);
    ctx.DB_Prot().setParams(benchbank::paramsFor(file));
    ctx.DB_Prot().open();
    db::Transaction& tr = ctx.DB_Prot().defaultTransaction();

    Figure list, window;
    // On a machine shared with other work the wall clock waits for the processor too; the processor
    // time of this program (the embedded engine's included) is shown beside it.
    QList<qint64> windowCpu;
    qsizetype rows = 0, shown = 0;
    const QDate today = QDate::currentDate();
    for (int r = 0; r < kRepeats; ++r) {
        measure(
            list, r,
            [&] {
                const DueList due(DueDb::readProtocols(tr));
                rows = due.rows().size();
                shown = due.filtered(DueFilter(), today).size();
            },
            [&] { db::query(tr, DueDb::Protocols); });
        tr.commit();
        measure(
            window, r,
            [&] {
                const std::clock_t before = std::clock();
                TfmDueList w(ctx);
                windowCpu << qint64(std::clock() - before) * 1000000 / CLOCKS_PER_SEC;
            },
            [&] { db::query(tr, DueDb::Protocols); });
        tr.commit();
    }
    std::printf("%s: %lld rows, %lld due within 30 days (median of %d)\n", where,
                static_cast<long long>(rows), static_cast<long long>(shown), kRepeats);
    report("list: read, latest per key, filter", list);
    report("window opened", window);
    const double opened = double(median(window.actual)) / 1000.0;
    const bool ok = opened < limitMs;
    std::printf(
        "  window opened in %.0f ms (processor time of this program %.0f ms): %s the limit of %.0f ms\n",
        opened, double(median(windowCpu)) / 1000.0, ok ? "within" : "OVER", limitMs);
    ctx.DB_Prot().close();
    conn.drop();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int protocols = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 100000;
    const int employees = argc > 2 ? std::max(1, QString::fromLatin1(argv[2]).toInt()) : 2000;
    return benchbank::runEmbeddedAndServer(
        QStringLiteral("bench_due"), [&](const char* where, const QString& file) {
            return runOn(where, file, protocols, employees, std::strcmp(where, "server") == 0 ? 2000 : 1000);
        });
}
