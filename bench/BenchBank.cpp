/*
 * Generates the benchmarks' question bank deterministically. Pure functions map question numbers
 * to documents, topics, programmes, texts and picture bytes. generateBank inserts all rows at
 * level 0 with prepared statements on the connection's default transaction: it commits the
 * reference tables first, then questions every 5000 and at the end. createBank runs the schema
 * script before generating. The remaining helpers build connection parameters from the settings
 * and server paths from environment variables, then run a suite on the embedded engine and
 * optionally a server, turning the outcome into an exit code.
 */
#include "BenchBank.h"

#include "DbError.h"
#include "ScriptRunner.h"

#include "Settings.h"
#include "Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdio>

namespace benchbank {

bool inProgramme(int quest, int prog) {
    // quest % 50 + 1 puts each question in one programme from 1 to 50, and programme 1 also takes
    // every multiple of 3. Example: question 3 joins programme 4, and programme 1 because 3 % 3 ==
    // 0.
    return quest % kProgrammes + 1 == prog || (prog == 1 && quest % 3 == 0);
}
int documentOf(int quest, int questions) {
    // Spreads questions evenly over the documents; the qint64 keeps (quest-1)*500 from overflowing
    // int. Example with 100000 questions: question 200 gives 199*500/100000 = 0, so document 1,
    // and question 201 gives 1, so document 2, making 200 questions per document.
    return int(qint64(quest - 1) * kDocuments / questions) + 1;
}
int topicOf(int doc) {
    // Five documents per topic (500/100): documents 1 to 5 give topic 1, document 6 gives topic 2.
    return (doc - 1) / (kDocuments / kTopics) + 1;
}

QString words(int seed, int count) {
    static const QStringList w = {"работник",
                                  "обязан",
                                  "применять",
                                  "средства",
                                  "индивидуальной",
                                  "защиты",
                                  "при",
                                  "выполнении",
                                  "работ",
                                  "на",
                                  "высоте",
                                  "в",
                                  "электроустановках",
                                  "напряжением",
                                  "до",
                                  "1000",
                                  "В",
                                  "допуск",
                                  "наряд",
                                  "распоряжение"};
    QString s;
    for (int i = 0; i < count; ++i)
        s += w.at((seed * 7 + i * 13) % w.size()) + u' ';
    return s.trimmed();
}

QByteArray picture(int quest) {
    QByteArray b(kPictureBytes, '\0');
    // Unsigned 32-bit arithmetic wraps, and each byte is the top byte of the next state. The seed
    // depends only on the question, so one question always gets the same bytes while different
    // questions get different ones.
    quint32 x = quint32(quest) * 2654435761u;
    for (char& c : b) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return b;
}

void generateBank(db::Connection& conn, int questions) {
    db::Transaction& tr = conn.defaultTransaction();
    db::Statement topic(tr, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (:C, 0, :N)");
    for (int t = 1; t <= kTopics; ++t) {
        topic.bindAll({{"C", t}, {"N", QStringLiteral("Тема %1. %2").arg(t).arg(words(t, 4))}});
        topic.execute();
    }
    db::Statement doc(tr, "insert into DOC (DocCode, DocLevel, DocName, DocFile) values (:C, 0, :N, :F)");
    db::Statement pair(tr,
                       "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (:T, 0, :D, 0)");
    for (int d = 1; d <= kDocuments; ++d) {
        doc.bindAll({{"C", d},
                     {"N", QStringLiteral("Документ %1. %2").arg(d).arg(words(d, 6))},
                     {"F", QStringLiteral("DOC%1\\Index.htm").arg(d)}});
        doc.execute();
        // Each document is paired with exactly one topic, the one topicOf gives.
        pair.bindAll({{"T", topicOf(d)}, {"D", d}});
        pair.execute();
    }
    db::Statement prog(
        tr, "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (:C, 0, :C, :N)");
    for (int p = 1; p <= kProgrammes; ++p) {
        prog.bindAll({{"C", p}, {"N", QStringLiteral("Программа %1").arg(p)}});
        prog.execute();
    }
    tr.commit();

    db::Statement quest(
        tr, "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
            "QuestCode, QuestText, HelpFile, PictFile, PictComment, PictBody) values (:C, 0, :T, 0, "
            ":D, 0, :C, :Text, :Help, :PF, :PC, :PB)");
    db::Statement ans(tr,
                      "insert into ANSWER (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values "
                      "(:C, 0, :A, :Text, :K)");
    db::Statement qp(tr, "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values "
                         "(:P, 0, :C, 0)");
    for (int q = 1; q <= questions; ++q) {
        const int d = documentOf(q, questions);
        // Every 50th question gets a picture; the others bind null QVariants to the three picture
        // columns.
        const bool pict = q % kPictureEvery == 0;
        quest.bindAll({{"C", q},
                       {"T", topicOf(d)},
                       {"D", d},
                       {"Text", QStringLiteral("Вопрос %1. %2?").arg(q).arg(words(q, 24))},
                       {"Help", QStringLiteral("DOC%1\\Index.htm#p%2").arg(d).arg(q % 40)},
                       {"PF", pict ? QVariant(".png") : QVariant()},
                       {"PC", pict ? QVariant(QStringLiteral("Схема %1").arg(q)) : QVariant()},
                       {"PB", pict ? QVariant(picture(q)) : QVariant()}});
        quest.execute();
        for (int a = 1; a <= 4; ++a) {
            ans.bindAll(
                {{"C", q}, {"A", a}, {"Text", words(q + a, 8)}, {"K", a == 1 || (a == 3 && q % 4 == 0)}});
            ans.execute();
        }
        for (int p = 1; p <= kProgrammes; ++p)
            if (inProgramme(q, p)) {
                qp.bindAll({{"P", p}, {"C", q}});
                qp.execute();
            }
        // Intermediate commits every 5000 questions keep each transaction bounded.
        if (q % 5000 == 0)
            tr.commit();
    }
    tr.commit();
}

void createBank(db::Connection& conn, int questions) {
    db::createDatabaseFromScript(conn, Settings::load(nullptr).bankSchemaScript);
    generateBank(conn, questions);
}

void createTimedBank(const QString& file, int questions) {
    QElapsedTimer t;
    t.start();
    {
        // The braces close the connection before the time is read, so closing counts in the
        // figure.
        db::Connection conn(paramsFor(file));
        createBank(conn, questions);
    }
    std::printf("embedded: bank of %d questions generated in %lld ms\n", questions,
                static_cast<long long>(t.elapsed()));
}

db::ConnectParams paramsFor(const QString& database) {
    const Settings s = Settings::load(nullptr);
    db::ConnectParams p;
    p.database = database;
    p.user = s.dbUser;
    p.password = s.dbPassword;
    return p;
}

QString serverDatabase(const QString& stem) {
    const QString host = qEnvironmentVariable("ZELV_TEST_SERVER");
    if (host.isEmpty())
        return {};
    // The process id in the name keeps simultaneous runs on one server apart.
    return host + u':' + qEnvironmentVariable("ZELV_TEST_SERVER_DIR") + u'/' + stem + u'_' +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".fdb");
}

int runEverywhere(const QString& prefix, const Suite& suite) {
    bool ok = true;
    try {
        // The temporary folder and the embedded files in it are removed when the try block is
        // left.
        QTemporaryDir dir;
        ok = suite("embedded", QDir(dir.path()).filePath(prefix + "_bank.fdb"),
                   QDir(dir.path()).filePath(prefix + "_prot.fdb"));
        const QString bank = serverDatabase(prefix + QStringLiteral("_bank"));
        if (bank.isEmpty())
            std::printf("server: not measured (ZELV_TEST_SERVER is not set)\n");
        else
            ok = suite("server", bank, serverDatabase(prefix + QStringLiteral("_prot"))) && ok;
    } catch (const db::Error& e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return ok ? 0 : 1;
}

int runEmbeddedAndServer(const QString& stem, const std::function<bool(const char*, const QString&)>& run) {
    // Adapts a one-database benchmark to a suite by ignoring the protocol file path.
    return runEverywhere(stem, [&](const char* where, const QString& bank, const QString&) { return run(where, bank); });
}

} // namespace benchbank
