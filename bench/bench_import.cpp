// Importing a generated question text into one topic-document pair, against the floor measured in
// the same run: the same rows inserted with prepared statements in one transaction. Each size is
// imported into a fresh bank and its floor into another; the best of a few rounds counts. The import
// should stay within 1.5 times its floor, and its cost per question should not grow with the text.
//   bench_import [ROUNDS [SIZE...]]   (default 5 rounds of 2500 5000 10000 20000 questions)
// The banks are made in the temporary folder: TMPDIR=/dev/shm keeps a busy disk out of the figures.
#include "bankcraft/core/ImportBlocks.h"
#include "bankcraft/core/QuestionImport.h"
#include "bankcraft/core/TextImportParser.h"

#include "Connection.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <tuple>

namespace {

constexpr double kRatioLimit = 1.5;
const bankcraft::ImportTarget kTarget{1, 0, 1, 0, 0};

// A text of `n` questions with four options each, spread over a dozen paragraphs of a document;
// question and option texts of Cyrillic words, some over two lines.
QString generateText(int n) {
    static const QStringList words = {"работник",       "обязан", "применять", "средства",
                                      "индивидуальной", "защиты", "при",       "выполнении",
                                      "работ",          "на",     "высоте",    "электроустановках"};
    const auto phrase = [&](int seed, int length) {
        QString s;
        for (int w = 0; w < length; ++w)
            s += words.at((seed * 7 + w * 3) % words.size()) + u' ';
        return s;
    };
    QString text;
    text.reserve(n * 420);
    for (int i = 0; i < n; ++i) {
        text += QStringLiteral("/*\r\n%1 | %2 | %3\r\n/-\r\n").arg(1 + i % 3).arg(1 + i % 2).arg(1 + i % 12);
        text += QStringLiteral("Вопрос %1: ").arg(i) + phrase(i, 12) + QStringLiteral("\r\n");
        if (i % 4 == 0)
            text += phrase(i + 1, 6) + QStringLiteral("\r\n");
        text += QStringLiteral("-/\r\n");
        for (int a = 0; a < 4; ++a)
            text += QStringLiteral("%1\r\n/-\r\n").arg(a == i % 4 ? 1 : 0) + phrase(i + a, 5) +
                    QStringLiteral("\r\n-/\r\n");
        text += QStringLiteral("*/\r\n\r\n");
    }
    return text;
}

std::unique_ptr<db::Connection> freshBank(const QTemporaryDir& dir, const QString& name) {
    const Settings settings = Settings::load(nullptr);
    db::ConnectParams params;
    params.database = QDir(dir.path()).filePath(name);
    params.user = settings.dbUser;
    params.password = settings.dbPassword;
    auto conn = std::make_unique<db::Connection>(params);
    db::createDatabaseFromScript(*conn, settings.bankSchemaScript);
    db::Transaction& tr = conn->defaultTransaction();
    db::exec(tr, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (1, 0, 'Тема')");
    db::exec(tr, "insert into DOC (DocCode, DocLevel, DocName) values (1, 0, 'Документ')");
    db::exec(tr, "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 0, 1, 0)");
    tr.commit();
    return conn;
}

// The floor: the rows the import writes, numbered in memory and inserted with two prepared
// statements in one transaction.
void insertFloor(db::Connection& conn, const bankcraft::ParsedQuestions& questions) {
    db::Transaction tr(conn);
    db::Statement quest(tr,
                        "insert into QUEST (DOCCODE, DOCLEVEL, GLAVACODE, HELPFILE, PARACODE, PICTCOMMENT, "
                        "PICTFILE, QUESTCODE, QUESTTEXT, RAZDCODE, SYSQUESTCODE, SYSQUESTLEVEL, TEMACODE, "
                        "TEMALEVEL) values (1, 0, :GLAVACODE, '', :PARACODE, '', '', :QUESTCODE, :QUESTTEXT, "
                        ":RAZDCODE, :SYSQUESTCODE, 0, 1, 0)");
    db::Statement answer(tr,
                         "insert into ANSWER (ANSCODE, ANSText, CORRECT, SYSQUESTCODE, SysQuestLevel) values "
                         "(:ANSCODE, :ANSText, :CORRECT, :SYSQUESTCODE, 0)");
    std::map<std::tuple<int, int, int>, int> numbers;
    int code = 0;
    for (const bankcraft::ParsedQuestion& q : questions) {
        ++code;
        quest.bind("RAZDCODE", q.razdCode);
        quest.bind("GLAVACODE", q.glavaCode);
        quest.bind("PARACODE", q.paraCode);
        quest.bind("QUESTCODE", ++numbers[{q.razdCode, q.glavaCode, q.paraCode}]);
        quest.bind("QUESTTEXT", q.text);
        quest.bind("SYSQUESTCODE", code);
        quest.execute();
        answer.bind("SYSQUESTCODE", code);
        int ansCode = 0;
        for (const bankcraft::ParsedAnswer& a : q.answers) {
            answer.bind("ANSCODE", ++ansCode);
            answer.bind("ANSText", a.text);
            answer.bind("CORRECT", a.correct);
            answer.execute();
        }
    }
    tr.commit();
}

void importText(db::Connection& conn, const QString& text, int expected) {
    const bankcraft::ImportOutcome out = bankcraft::importQuestionText(conn, kTarget, text);
    if (!out.ok() || out.stored != expected) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(out.fullText()));
        std::exit(2);
    }
}

qint64 cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The best wall-clock and processor times of the rounds. The embedded engine runs inside this
// process, so its processor time counts too: with the banks on a memory disk it is all the work
// there is, and unlike the wall clock it does not swing with what else the machine is doing. The
// verdict is taken on it; the wall clock is shown beside it.
struct Cost {
    qint64 wallNs = std::numeric_limits<qint64>::max();
    qint64 cpuNs = std::numeric_limits<qint64>::max();

    template <typename F> void measure(F&& work) {
        QElapsedTimer wall;
        const qint64 cpu = cpuNow();
        wall.start();
        work();
        wallNs = std::min(wallNs, wall.nsecsElapsed());
        cpuNs = std::min(cpuNs, cpuNow() - cpu);
    }
};

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int rounds = args.isEmpty() ? 5 : qMax(1, args.first().toInt());
    QList<int> sizes;
    for (const QString& a : args.mid(1))
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {2500, 5000, 10000, 20000};

    QTemporaryDir dir;
    std::printf("%9s | %9s %9s %6s | %9s %9s %6s | %8s %8s\n", "questions", "floor ms", "import ms", "ratio",
                "floor cpu", "impt cpu", "ratio", "cpu us/q", "parse ms");
    bool withinLimit = true;
    QList<double> perQuestion;
    int bankNo = 0;
    for (const int n : sizes) {
        const QString text = generateText(n);
        bankcraft::ParsedQuestions questions;
        Cost parse;
        for (int r = 0; r < rounds; ++r)
            parse.measure([&] { questions = bankcraft::TextImportParser().parse(text).questions; });
        Cost floor;
        Cost imported;
        for (int r = 0; r < rounds; ++r) {
            // Alternate which one runs first, so that neither always meets a warmer cache.
            for (int which = 0; which < 2; ++which) {
                auto conn = freshBank(dir, QStringLiteral("bank%1.fdb").arg(++bankNo));
                if ((which + r) % 2 == 0)
                    floor.measure([&] { insertFloor(*conn, questions); });
                else
                    imported.measure([&] { importText(*conn, text, n); });
                conn->drop();
            }
        }
        const double wallRatio = double(imported.wallNs) / double(floor.wallNs);
        const double cpuRatio = double(imported.cpuNs) / double(floor.cpuNs);
        perQuestion << double(imported.cpuNs) / 1e3 / n;
        std::printf("%9d | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f | %8.1f %8.1f\n", n, ms(floor.wallNs),
                    ms(imported.wallNs), wallRatio, ms(floor.cpuNs), ms(imported.cpuNs), cpuRatio,
                    perQuestion.last(), ms(parse.wallNs));
        withinLimit = withinLimit && cpuRatio <= kRatioLimit;
    }
    const auto [lo, hi] = std::minmax_element(perQuestion.cbegin(), perQuestion.cend());
    std::printf("import processor time per question: from %.1f to %.1f us (largest / smallest %.2f)\n", *lo,
                *hi, *hi / *lo);
    std::printf("import within %.1fx of the floor's processor time at every size: %s\n", kRatioLimit,
                withinLimit ? "yes" : "NO");
    return withinLimit ? 0 : 1;
}
