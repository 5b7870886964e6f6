// The designer's command line: one action per run, its arguments checked before the bank is touched,
// files replaced only with --force, Russian messages and progress on stderr, exit 0 or 1, and no
// window or display needed.
#include "TestDatabases.h"
#include "tst_admin_fixture.h"
#include "tst_cli_runner.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestBankcraftCli : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    QString m_work;
    QString m_bank; // the default bank of a run in m_work

    QStringList bankContent() {
        db::Connection conn(TestDatabases::params(m_bank));
        QStringList all;
        for (const auto& rows :
             bankfx::content(conn, bankfx::contentTables() + QStringList{"SYS", "PROGRAMM"}))
            all += rows;
        return all;
    }

  private slots:
    void initTestCase() { bankfx::smallBank(m_dbs.createBank("template.fdb")->defaultTransaction()); }
    void init() {
        static int n = 0;
        m_work = m_dbs.path(QStringLiteral("run%1").arg(++n));
        QVERIFY(QDir().mkpath(m_work + "/Base"));
        m_bank = m_work + "/Base/ZELV_BTZ.demo";
        QVERIFY(QFile::copy(m_dbs.path("template.fdb"), m_bank));
    }

    // Runs that are refused: the reason on stderr, exit 1, the bank and the files as they were.
    void refused_data() {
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
        QTest::newRow("no such bank")
            << QStringList{"--export", "a.fdb", "--bank", "nowhere.fdb"} << "получено сообщение об ошибке";
    }
    void refused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        {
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

    void setLevelOfTheDefaultBank() {
        const CliRun run = runBankcraft({"--set-level", "7"}, m_work);
        QCOMPARE(run.code, 0);
        QVERIFY2(run.err.contains("Новый уровень доступа установлен"), qPrintable(run.err));
        db::Connection bank(TestDatabases::params(m_bank));
        QCOMPARE(bankfx::curLevel(bank), QString("7"));
    }

    void exportProgrammesReplacingAFile() {
        QFile old(m_work + "/out.fdb");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const CliRun run =
            runBankcraft({"--export-programmes", "9", "out.fdb", "--all-questions", "--force"}, m_work);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains("[ 80%] Перенос сведений о программах обучения"), qPrintable(run.err));
        QVERIFY2(run.err.contains("Экспорт БД завершен. Сформирован файл\nout.fdb"), qPrintable(run.err));
        db::Connection copy(TestDatabases::params(m_work + "/out.fdb"));
        QCOMPARE(bankfx::content(copy, {"QUEST"})["QUEST"].size(), 4);
        QCOMPARE(bankfx::content(copy, {"PROGRAMM"})["PROGRAMM"].size(), 1);
    }

    void helpListsTheActions() {
        const CliRun run = runBankcraft({"--help"}, m_work);
        QCOMPARE(run.code, 0);
        for (const char* action :
             {"--prepare-update FILE", "--receive-update FILE [--report FILE.pdf]", "--export FILE",
              "--export-programmes CODES FILE [--all-questions]", "--set-level N"})
            QVERIFY2(run.out.contains(action), qPrintable(run.out));
    }
};

QTEST_GUILESS_MAIN(TestBankcraftCli)
#include "tst_bankcraft_cli.moc"
