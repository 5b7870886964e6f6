// Throughput of the database layer on a question bank of generated questions: insert with
// prepared statements, read back with the questions' options, and read the picture blobs.
//   bench_db [QUESTIONS]   (default 5000)
#include "Connection.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Deterministic question text of the given size, mostly Cyrillic.
QString questionText(int i) {
    static const QStringList words = {"работник", "обязан", "применять", "средства", "индивидуальной",
                                      "защиты", "при", "выполнении", "работ", "на", "высоте", "электроустановках"};
    // The text depends only on i, so every run writes the same questions: twenty words picked by
    // (i*7 + w*3) modulo the list's size, each followed by a space.
    QString s = QStringLiteral("Вопрос %1: ").arg(i);
    for (int w = 0; w < 20; ++w)
        s += words.at((i * 7 + w * 3) % words.size()) + u' ';
    return s;
}

// Rows per second is rows*1000/ms; for example 25000 rows in 500 ms prints 50000 rows/s. A zero
// elapsed time prints 0 instead of dividing by zero.
void report(const char* what, qint64 ms, int rows) {
    std::printf("%-34s %7lld ms  %9.0f rows/s\n", what, static_cast<long long>(ms),
                ms > 0 ? rows * 1000.0 / double(ms) : 0.0);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A first argument that is not a number gives 0, and then no questions are inserted.
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;
    QTemporaryDir dir;
    const Settings settings = Settings::load(nullptr);
    db::ConnectParams params;
    params.database = QDir(dir.path()).filePath("bench.fdb");
    params.user = settings.dbUser;
    params.password = settings.dbPassword;
    db::Connection conn(params);
    db::createDatabaseFromScript(conn, settings.bankSchemaScript);
    db::Transaction& tr = conn.defaultTransaction();
    const QByteArray picture(20000, 'x');

    QElapsedTimer t;
    t.start();
    // Both statements are prepared once and only rebound inside the loop, so the timing covers
    // binding and executing, not preparing.
    db::Statement quest(tr, "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                            "RazdCode, GlavaCode, ParaCode, QuestCode, QuestText, HelpFile, PictFile, PictBody) values "
                            "(:SysQuestCode, 0, 1, 0, :DocCode, 0, 1, 1, 1, :QuestCode, :QuestText, :HelpFile, "
                            ":PictFile, :PictBody)");
    db::Statement ans(tr, "insert into ANSWER (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values "
                          "(:SysQuestCode, 0, :AnsCode, :AnsText, :Correct)");
    for (int i = 1; i <= n; ++i) {
        // Every twentieth question carries a picture. With the default 5000 questions that is 250
        // blobs of 20000 bytes.
        const bool pict = i % 20 == 0;
        quest.bind("SysQuestCode", i);
        quest.bind("DocCode", i % 12 + 1);
        quest.bind("QuestCode", i);
        quest.bind("QuestText", questionText(i));
        quest.bind("HelpFile", QStringLiteral("DOC%1\\Index.htm#p%2").arg(i % 12).arg(i % 40));
        // An empty QVariant binds null, which keeps the other questions out of the picture query
        // below.
        quest.bind("PictFile", pict ? QVariant(".png") : QVariant());
        quest.bind("PictBody", pict ? QVariant(picture) : QVariant());
        quest.execute();
        for (int a = 1; a <= 4; ++a) {
            ans.bind("SysQuestCode", i);
            ans.bind("AnsCode", a);
            ans.bind("AnsText", QStringLiteral("Вариант ответа %1 к вопросу %2").arg(a).arg(i));
            // Only the first of the four options is marked correct.
            ans.bind("Correct", a == 1 ? 1 : 0);
            ans.execute();
        }
    }
    // The commit is inside the timed span, and each question counts as five rows: itself and its
    // four options.
    tr.commit();
    report("insert questions + 4 options", t.elapsed(), n * 5);

    t.restart();
    // The join matches on both the code and the level, so every question yields exactly its four
    // options, giving 4n rows.
    const db::Rows rows = db::query(tr, "select q.SysQuestCode, q.QuestText, a.AnsCode, a.AnsText, a.Correct "
                                        "from Quest q join Answer a on a.SysQuestCode=q.SysQuestCode and "
                                        "a.SysQuestLevel=q.SysQuestLevel order by q.SysQuestCode, a.AnsCode");
    report("read questions with options", t.elapsed(), int(rows.size()));

    t.restart();
    const db::Rows pics = db::query(tr, "select PictBody from Quest where PictFile is not null");
    qint64 bytes = 0;
    for (const db::Row& r : pics)
        bytes += r.value("PictBody").toByteArray().size();
    report("read picture blobs", t.elapsed(), int(pics.size()));
    tr.commit();
    std::printf("%d questions, %lld rows read, %lld picture bytes\n", n, static_cast<long long>(rows.size()),
                static_cast<long long>(bytes));
    // Success needs 4n joined rows and (n/20)*20000 picture bytes. For n=5000 that is 20000 rows
    // and 5000000 bytes, and for n=30 it is one picture, at i=20.
    return rows.size() == qsizetype(n) * 4 && bytes == qint64(n / 20) * picture.size() ? 0 : 1;
}
