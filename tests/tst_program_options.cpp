// --help and --version of the three programs, run as a shell or a package check runs them: without a
// display, so a program that created its windows' application object first would fail.
#include "DbKind.h"
#include "TfmAbout.h"
#include "tst_cli_runner.h"

#include <QLabel>
#include <QTemporaryDir>

#if !defined(ZELV_TESTDESK_EXE) || !defined(ZELV_BANKCRAFT_EXE) || !defined(ZELV_STUDYDESK_EXE)
#error "ZELV_TESTDESK_EXE, ZELV_BANKCRAFT_EXE and ZELV_STUDYDESK_EXE must name the programs"
#endif

// Lets ProgramKind travel in a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ProgramKind)

class TestProgramOptions : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives a program's executable, its kind and the title its output must begin with.
    // Both tests reuse this table through their _data slots, so each test runs once per program.
    void programs_data() {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<ProgramKind>("program");
        QTest::addColumn<QString>("title");
        QTest::newRow("testdesk") << ZELV_TESTDESK_EXE << ProgramKind::Testdesk << "ЗЕЛВ-Тестирование";
        QTest::newRow("bankcraft") << ZELV_BANKCRAFT_EXE << ProgramKind::Bankcraft << "ЗЕЛВ-Конструктор";
        QTest::newRow("studydesk") << ZELV_STUDYDESK_EXE << ProgramKind::Studydesk << "ЗЕЛВ-Обучение";
    }

    void versionIsTheOneTheAboutBoxShows_data() { programs_data(); }
    void versionIsTheOneTheAboutBoxShows() {
        QFETCH(QString, exe);
        QFETCH(ProgramKind, program);
        QFETCH(QString, title);
        // The about box is built without being shown, only to read the version text the program
        // itself displays.
        TfmAbout about(program);
        const QString aboutLine = about.findChild<QLabel*>("lbVer")->text();
        const QString version = aboutLine.section(' ', -1);
        QVERIFY2(version.count('.') == 3, qPrintable(aboutLine));

        // Started in an empty folder: nothing is looked for, nothing is written.
        QTemporaryDir work;
        // The long and short forms must behave the same: exit code 0, nothing on stderr, the title
        // first and the about box's version last once trailing whitespace is trimmed.
        for (const char* option : {"--version", "-v"}) {
            const CliRun run = runProgram(exe, {option}, work.path());
            QVERIFY2(run.code == 0, qPrintable(option + (": " + run.err)));
            QCOMPARE(run.err, QString());
            QVERIFY2(run.out.startsWith(title) && run.out.trimmed().endsWith(version), qPrintable(run.out));
        }
        // After both runs the working folder must still be empty, so neither option creates
        // settings or other files in the folder it is started from.
        QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void helpTellsTheOptionsAndTheDesignersActions_data() { programs_data(); }
    void helpTellsTheOptionsAndTheDesignersActions() {
        QFETCH(QString, exe);
        QFETCH(ProgramKind, program);
        QFETCH(QString, title);
        QTemporaryDir work;
        for (const char* option : {"--help", "-h"}) {
            const CliRun run = runProgram(exe, {option}, work.path());
            QVERIFY2(run.code == 0, qPrintable(option + (": " + run.err)));
            QCOMPARE(run.err, QString());
            QVERIFY2(run.out.startsWith(title), qPrintable(run.out));
            // Every program's help must name both options and the ~/ZELV path.
            for (const char* text : {"--help", "--version", "~/ZELV"})
                QVERIFY2(run.out.contains(text), qPrintable(run.out));
            // The designer's scheduled jobs are listed in its help, and only there.
            const bool designer = program == ProgramKind::Bankcraft;
            // Comparing contains() with designer fails either way: when the designer omits an
            // action and when another program lists one.
            for (const char* action : {"--prepare-update FILE", "--receive-update FILE", "--export FILE",
                                       "--set-level N", "--bank CONNECTION"})
                QVERIFY2(run.out.contains(action) == designer, qPrintable(action + ("\n" + run.out)));
        }
    }
};

// Creates the application object and runs every private slot, each with its data rows.
QTEST_MAIN(TestProgramOptions)
#include "tst_program_options.moc"
