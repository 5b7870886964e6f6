// The designer's command line: one action per run, its arguments checked before the bank is touched,
// files replaced only with --force, Russian messages and progress on stderr, exit 0 or 1, and no
// window or display needed.
#include "Cp1251.h"
#include "TestDatabases.h"
#include "tst_admin_fixture.h"
#include "tst_cli_runner.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Each test runs the command-line tool through runBankcraft in a directory of its own. init
// prepares that directory with a copy of the template bank and the import texts, so no test sees
// the files or bank changes of another. initTestCase builds the template itself once.
class TestBankcraftCli : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    // Directory of the current test or data row. init makes a new one each time under the test
    // databases' directory, named run1, run2 and so on.
    QString m_work;
    QString m_bank; // the default bank of a run in m_work

    // Opens its own connection on each call and flattens the rows of the content tables, plus SYS
    // and PROGRAMM, into one list. refused() can then compare the whole bank before and after a
    // run with a single QCOMPARE, which works only if bankfx::content returns the rows in a stable
    // order.
    QStringList bankContent() {
        db::Connection conn(TestDatabases::params(m_bank));
        QStringList all;
        for (const auto& rows :
             bankfx::content(conn, bankfx::contentTables() + QStringList{"SYS", "PROGRAMM"}))
            all += rows;
        return all;
    }

  private slots:
    // Builds the template bank once. Every test works on a file copy of it, so changes a run makes
    // never reach the template or another test.
    void initTestCase() {
        const auto bank = m_dbs.createBank("template.fdb");
        db::Transaction& tr = bank->defaultTransaction();
        bankfx::smallBank(tr);
        // For the import: a second topic with code 1, and a document linked to no topic.
        bankfx::topic(tr, 1, 1, "Охрана труда");
        bankfx::document(tr, 2, 0, "ПОТ", "POT\\Index.htm");
        // The rows must be committed before init copies the file, or the copies would lack them.
        tr.commit();
    }
    void init() {
        // The counter is static, so it keeps rising over every test function and data row. Each
        // call of init therefore gets a fresh directory, and the QFile::copy below never meets an
        // existing target, which it would refuse to overwrite.
        static int n = 0;
        m_work = m_dbs.path(QStringLiteral("run%1").arg(++n));
        QVERIFY(QDir().mkpath(m_work + "/Base"));
        // Runs without --bank act on this copy; only the "no such bank" row points the tool
        // elsewhere.
        m_bank = m_work + "/Base/ZELV_BTZ.demo";
        QVERIFY(QFile::copy(m_dbs.path("template.fdb"), m_bank));
        // Import texts as a word processor saves them: Windows-1251, CR LF. The faulty one has a good
        // block before its error, so nothing of that block may stay.
        const auto write = [&](const QString& name, const QString& text) {
            QFile f(m_work + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // text is copied because replace works in place. Each "\n" becomes "\r\n" before the
            // text is encoded, so the files end their lines as a Windows editor would.
            f.write(cp1251::fromUnicode(QString(text).replace("\n", "\r\n")));
        };
        // q.txt holds two blocks. The first has spaces around its "2 | 1 | 4" header, a two-line
        // question and two answers marked 1 and 0. The second, "1|2|3", has only a question.
        // importStoresTheText expects both blocks, with the spaced header read as RazdCode 2,
        // GlavaCode 1, ParaCode 4.
        write("q.txt", "/*\n2 | 1 | 4\n/-\nЧто проверяют\nперед работой?\n-/\n1\n/-\nИнструмент\n-/\n"
                       "0\n/-\nНичего\n-/\n*/\n\n/*\n1|2|3\n/-\nВторой вопрос\n-/\n*/\n");
        write("bad.txt", "/*\n1|1|1\n/-\nЁж\n-/\n*/\n/*\n1|1|2\nУж\n");
        write("g.txt", "// из другой системы\n::Ф:: Сколько фаз?\n{=Три ~Одна}\n\nНапишите эссе {}\n");
        // Only the choice question of g.txt, so it imports. It carries no place of its own, so the
        // tests give one with --place.
        write("g1.txt", "::Ф:: Сколько фаз?\n{=Три ~Одна}\n");
    }

    // Runs that are refused: the reason on stderr, exit 1, the bank and the files as they were.
    void refused_data() {
        // Each row gives the arguments of one run and a fragment that stderr must contain. The
        // check uses contains, so a row may name only part of a longer message.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no action") << QStringList{"--force"} << "Не указано действие";
        QTest::newRow("two actions") << QStringList{"--export", "a.fdb", "--set-level", "3"}
                                     << "Укажите одно действие: --export или --set-level";
        QTest::newRow("option of another action") << QStringList{"--export", "a.fdb", "--report", "r.pdf"}
                                                  << "Параметр --report не относится к действию --export";
        QTest::newRow("missing file")
            << QStringList{"--export-programmes", "5"} << "Действие --export-programmes ожидает: CODES FILE";
        QTest::newRow("codes that are no codes")
            << QStringList{"--export-programmes", "5,x", "a.fdb"} << "Неверный список кодов программ: 5,x";
        QTest::newRow("unknown programme")
            << QStringList{"--export-programmes", "5,77,78", "a.fdb"} << "В БД нет программ с кодами: 77, 78";
        // refused() writes old.fdb before every row. This row and the two others naming old.fdb
        // therefore show that an existing target is kept without --force.
        QTest::newRow("existing file")
            << QStringList{"--export", "old.fdb"}
            << "Файл old.fdb уже существует. Укажите --force, чтобы переписать его.";
        QTest::newRow("existing report") << QStringList{"--receive-update", "a.fdb", "--report", "old.fdb"}
                                         << "Файл old.fdb уже существует. Укажите --force";
        QTest::newRow("level not a number") << QStringList{"--set-level", "2.5"}
                                            << "Введите новый уровень доступа (целое положительное число)";
        QTest::newRow("negative level")
            << QStringList{"--set-level", "-1"} << "Уровень доступа не может быть меньше нуля";
        QTest::newRow("no such package")
            << QStringList{"--receive-update", "absent.fdb"} << "Выбран несуществующий файл";
        // The shared valid import arguments, which later rows extend with one bad option or a
        // second action.
        const QStringList import{"--import", "q.txt", "--tema", "1:0", "--doc", "1"};
        QTest::newRow("import: no such file")
            << QStringList{"--import", "absent.txt", "--tema", "1:0", "--doc", "1"}
            << "Не удалось открыть файл \"absent.txt\"";
        QTest::newRow("import: no --doc")
            << QStringList{"--import", "q.txt", "--tema", "1:0"} << "Не указан параметр --doc";
        QTest::newRow("import: unknown topic")
            << QStringList{"--import", "q.txt", "--tema", "9", "--doc", "1"} << "Тема с кодом 9 не найдена";
        // initTestCase left topic code 1 at levels 0 and 1, so a code without ":LEVEL" is refused
        // and both levels are listed.
        QTest::newRow("import: code of two topics")
            << QStringList{"--import", "q.txt", "--tema", "1", "--doc", "1"}
            << "Кодом 1 обозначено несколько тем (уровни 0, 1); укажите уровень: --tema 1:УРОВЕНЬ";
        QTest::newRow("import: topic without the document")
            << QStringList{"--import", "q.txt", "--tema", "1:1", "--doc", "1"}
            << "Документ с кодом 1 (уровень 0) не связан с темой с кодом 1 (уровень 1)";
        QTest::newRow("import: document of no topic")
            << QStringList{"--import", "q.txt", "--tema", "1:0", "--doc", "2"}
            << "Документ с кодом 2 (уровень 0) не связан с темой с кодом 1 (уровень 0)";
        // The first block of bad.txt is valid. refused() then compares the bank, proving that this
        // block was not stored either.
        QTest::newRow("import: faulty text after a good block")
            << QStringList{"--import", "bad.txt", "--tema", "1:0", "--doc", "1"}
            << "Ошибка разбора документа\nНе могу найти начало текста вопроса\nСтрока 9";
        QTest::newRow("import: unknown format")
            << import + QStringList{"--format", "docx"} << "Неверное значение параметра --format: docx";
        // --place takes three parts, R|G|P; "1|2" has only two.
        QTest::newRow("import: place that is no place")
            << QStringList{"--import", "g1.txt", "--tema", "1:0", "--doc", "1", "--place", "1|2"}
            << "Неверное значение параметра --place: 1|2";
        QTest::newRow("import: a GIFT essay among the questions")
            << QStringList{"--import", "g.txt", "--tema", "1:0", "--doc", "1"}
            << "Вопрос вида «эссе» не вносится: вносятся только вопросы с выбором ответа\nСтрока 5";
        QTest::newRow("export-text: no topic")
            << QStringList{"--export-text", "a.fdb"} << "Не указан параметр --tema";
        QTest::newRow("export-text: existing file")
            << QStringList{"--export-text", "old.fdb", "--tema", "1:0"}
            << "Файл old.fdb уже существует. Укажите --force";
        QTest::newRow("import: with another action")
            << import + QStringList{"--set-level", "3"} << "Укажите одно действие: --set-level или --import";
        QTest::newRow("no such bank")
            << QStringList{"--export", "a.fdb", "--bank", "nowhere.fdb"} << "получено сообщение об ошибке";
    }
    // The old.fdb marker is written first, then the bank is snapshotted and the tool runs.
    // Afterwards the test checks the exit code, the message, the unchanged bank, the absence of
    // a.fdb (the output name most rows use) and the untouched marker.
    void refused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        {
            // The inner block closes the file, so its three bytes are on disk before the tool
            // runs.
            QFile old(m_work + "/old.fdb");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const QStringList before = bankContent();
        const CliRun run = runBankcraft(arguments, m_work);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(bankContent(), before);
        QVERIFY(!QFile::exists(m_work + "/a.fdb"));
        QFile old(m_work + "/old.fdb");
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    // No --bank is given, so the write must land in the copy at m_bank; the level is read back as
    // the text "7".
    void setLevelOfTheDefaultBank() {
        const CliRun run = runBankcraft({"--set-level", "7"}, m_work);
        QCOMPARE(run.code, 0);
        QVERIFY2(run.err.contains("Новый уровень доступа установлен"), qPrintable(run.err));
        db::Connection bank(TestDatabases::params(m_bank));
        QCOMPARE(bankfx::curLevel(bank), QString("7"));
    }

    // out.fdb already exists, and only --force lets the export replace it. With --all-questions
    // the copy must then hold 4 questions and a single PROGRAMM row.
    void exportProgrammesReplacingAFile() {
        QFile old(m_work + "/out.fdb");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const CliRun run =
            runBankcraft({"--export-programmes", "9", "out.fdb", "--all-questions", "--force"}, m_work);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // Progress goes to stderr as a bracketed percentage followed by the stage name.
        QVERIFY2(run.err.contains("[ 80%] Перенос сведений о программах обучения"), qPrintable(run.err));
        QVERIFY2(run.err.contains("Экспорт БД завершен. Сформирован файл\nout.fdb"), qPrintable(run.err));
        db::Connection copy(TestDatabases::params(m_work + "/out.fdb"));
        QCOMPARE(bankfx::content(copy, {"QUEST"})["QUEST"].size(), 4);
        QCOMPARE(bankfx::content(copy, {"PROGRAMM"})["PROGRAMM"].size(), 1);
    }

    // The import stores the text into the pair at the bank's current level, numbering each group on.
    void importStoresTheText() {
        // "--doc=1" shows that the option=value spelling is accepted too. stderr is compared
        // whole, so the import prints nothing but the count line.
        const CliRun run = runBankcraft({"--import", "q.txt", "--tema", "1:0", "--doc=1"}, m_work);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(run.err, QString("В БД успешно внесено 2 вопросов.\n"));

        db::Connection bank(TestDatabases::params(m_bank));
        db::Transaction tr(bank);
        // Only questions at SysQuestLevel 2 are read. Sorting by RazdCode descending puts the
        // 2|1|4 block first, matching the order of the text.
        QStringList quest;
        for (const db::Row& q :
             db::query(tr, "select * from QUEST where SysQuestLevel = 2 order by RazdCode desc"))
            quest << QString("%1:%2/%3:%4 %5|%6|%7 №%8 %9")
                         .arg(q.integer("TemaCode"))
                         .arg(q.integer("TemaLevel"))
                         .arg(q.integer("DocCode"))
                         .arg(q.integer("DocLevel"))
                         .arg(q.integer("RazdCode"))
                         .arg(q.integer("GlavaCode"))
                         .arg(q.integer("ParaCode"))
                         .arg(q.integer("QuestCode"))
                         .arg(q.text("QuestText"));
        // The line break inside the first question is kept as CR LF. The expected QuestCode is 1
        // for the 2|1|4 question and 5 for the 1|2|3 one.
        QCOMPARE(quest, (QStringList{"1:0/1:0 2|1|4 №1 Что проверяют\r\nперед работой?",
                                     "1:0/1:0 1|2|3 №5 Второй вопрос"}));
        // The join uses both halves of the question key. Only the first question has answers,
        // stored with codes 1 and 2 and Correct 1 and 0, as marked in the text.
        QStringList answers;
        for (const db::Row& a :
             db::query(tr, "select a.AnsCode, a.Correct, a.AnsText from ANSWER a join QUEST q "
                           "on q.SysQuestCode = a.SysQuestCode and q.SysQuestLevel = "
                           "a.SysQuestLevel where a.SysQuestLevel = 2 order by a.AnsCode"))
            answers << QString("%1 %2 %3")
                           .arg(a.integer("AnsCode"))
                           .arg(a.integer("Correct"))
                           .arg(a.text("AnsText"));
        tr.commit();
        QCOMPARE(answers, (QStringList{"1 1 Инструмент", "2 0 Ничего"}));
    }

    // A GIFT text goes to the place given, and the pair comes out again in the import format.
    void giftImportedAndWrittenBackAsText() {
        // GIFT carries no place, so --place 2|1|4 supplies RazdCode, GlavaCode and ParaCode.
        // stderr must first report that the text was recognised as GIFT.
        const CliRun in =
            runBankcraft({"--import", "g1.txt", "--tema", "1:0", "--doc", "1", "--place", "2|1|4"}, m_work);
        QVERIFY2(in.code == 0, qPrintable(in.err));
        QCOMPARE(in.err, QString("Текст распознан как GIFT\nВ БД успешно внесено 1 вопросов.\n"));
        const CliRun out = runBankcraft({"--export-text", "out.txt", "--tema", "1:0", "--doc", "1"}, m_work);
        QVERIFY2(out.code == 0, qPrintable(out.err));
        QFile f(m_work + "/out.txt");
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The export is decoded from Windows-1251 and is expected to use CR LF, the same form the
        // import reads.
        const QString text = cp1251::toUnicode(f.readAll());
        // The GIFT question comes back in the import format: the "::Ф::" title is dropped, "=Три"
        // becomes answer 1 and "~Одна" becomes answer 0.
        QVERIFY2(
            text.contains(
                "/*\r\n2|1|4\r\n/-\r\nСколько фаз?\r\n-/\r\n1\r\n/-\r\nТри\r\n-/\r\n0\r\n/-\r\nОдна\r\n-/"
                "\r\n*/\r\n"),
            qPrintable(text));
        db::Connection bank(TestDatabases::params(m_bank));
        db::Transaction tr(bank);
        const int inPair =
            db::scalar(tr, "select count(*) from QUEST where TemaCode = 1 and TemaLevel = 0 and DocCode = 1")
                .toInt();
        tr.commit();
        QCOMPARE(text.count("/*\r\n"), inPair);
        QCOMPARE(out.err, QString("В файл out.txt выгружено вопросов: %1\n").arg(inPair));
    }

    void helpListsTheActions() {
        // Help goes to stdout rather than stderr and exits with 0; each usage line below must
        // appear verbatim.
        const CliRun run = runBankcraft({"--help"}, m_work);
        QCOMPARE(run.code, 0);
        for (const char* action :
             {"--prepare-update FILE", "--receive-update FILE [--report FILE.pdf]", "--export FILE",
              "--export-programmes CODES FILE [--all-questions]", "--set-level N",
              "--import FILE --tema CODE[:LEVEL] --doc CODE[:LEVEL]", "[--format FORMAT] [--place R|G|P]",
              "--export-text FILE --tema CODE[:LEVEL] [--doc CODE[:LEVEL]]"})
            QVERIFY2(run.out.contains(action), qPrintable(run.out));
    }
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestBankcraftCli)
#include "tst_bankcraft_cli.moc"
