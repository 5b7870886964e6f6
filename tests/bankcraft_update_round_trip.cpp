// An update package travels from one installation to another through the command line: prepared from
// the demo bank, received into a copy of it that has meanwhile gained a question, lost a picture and
// had a text changed. Afterwards both banks hold the same content and the receiver the package's level.
#include "DemoDatabases.h"
#include "DemoModel.h"
#include "TestDatabases.h"
#include "tst_admin_fixture.h"
#include "tst_cli_runner.h"

#include "Settings.h"

#include <QFile>
#include <QtTest>

// Builds one bank, copies it, changes the copy, and then sends an update from the original to the
// copy through the command line.
class UpdateRoundTrip : public QObject {
    Q_OBJECT

  private slots:
    void packageMakesTheReceiverEqualToTheSource() {
        TestDatabases dbs;
        // Supplies the schema script and the database credentials for the demo bank.
        const Settings settings = Settings::load(nullptr);
        const QString source = dbs.path("source.fdb");
        const QString receiver = dbs.path("receiver.fdb");
        demo::writeBankDatabase(source, settings.bankSchemaScript, {settings.dbUser, settings.dbPassword},
                                demo::buildModel(false));
        // A byte copy, so both banks start at the same level and with the same content.
        QVERIFY(QFile::copy(source, receiver));

        // The receiver's level before the update; the package must raise it by one.
        int level = 0;
        {
            db::Connection bank(TestDatabases::params(receiver));
            level = bankfx::curLevel(bank).toInt();
            db::Transaction& tr = bank.defaultTransaction();
            // The first question that has a picture, by code. Its file name, body and comment are
            // cleared.
            const db::Row pictured =
                db::query(tr, "select first 1 SysQuestCode, SysQuestLevel from QUEST where "
                              "PictBody is not null order by SysQuestCode")
                    .first();
            QVERIFY(db::exec(tr,
                             "update QUEST set PictFile = null, PictBody = null, PictComment = null where "
                             "SysQuestCode = :C and SysQuestLevel = :L",
                             {{"C", pictured.at(0)}, {"L", pictured.at(1)}}) == 1);
            // Checked with ">= 1" because the lowest code may exist at more than one level.
            QVERIFY(
                db::exec(tr,
                         "update QUEST set QuestText = 'Изменено на приемной стороне' where SysQuestCode = "
                         "(select min(SysQuestCode) from QUEST)") >= 1);
            // Any question's topic and document give a valid place for the receiver's own
            // question.
            const db::Row place =
                db::query(tr, "select first 1 TemaCode, TemaLevel, DocCode, DocLevel from QUEST").first();
            // A question with code 100000 at the receiver's level, plus one answer for it below.
            // The source does not have it.
            QVERIFY(
                db::exec(
                    tr,
                    "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                    "RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (100000, :Level, :T, :TL, "
                    ":D, :DL, 1, 1, 1, 999, 'Вопрос приемной стороны')",
                    {{"Level", level},
                     {"T", place.at(0)},
                     {"TL", place.at(1)},
                     {"D", place.at(2)},
                     {"DL", place.at(3)}}) == 1);
            db::exec(tr,
                     "insert into ANSWER (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values "
                     "(100000, :Level, 1, 'Ответ', 1)",
                     {{"Level", level}});
            tr.commit();
            // The banks must differ before the update, or the final equality would prove nothing.
            QVERIFY(bankfx::content(bank) != [&] {
                db::Connection s(TestDatabases::params(source));
                return bankfx::content(s);
            }());
        }

        // Both runs use the temporary directory as their working directory, so package.fdb and
        // report.pdf are resolved there.
        const CliRun prepared =
            runBankcraft({"--prepare-update", "package.fdb", "--bank", source}, dbs.dir());
        QVERIFY2(prepared.code == 0, qPrintable(prepared.err));
        const CliRun received = runBankcraft(
            {"--receive-update", "package.fdb", "--bank", receiver, "--report", "report.pdf"}, dbs.dir());
        QVERIFY2(received.code == 0, qPrintable(received.err));
        // The success text is read from the error stream.
        QVERIFY2(received.err.contains("Обновление БД выполнено успешно."), qPrintable(received.err));

        // The receiver's own question is obsolete, so the report was written.
        QFile report(dbs.path("report.pdf"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        // The report must at least begin with a PDF header.
        QVERIFY(report.read(5) == "%PDF-");

        db::Connection s(TestDatabases::params(source));
        db::Connection r(TestDatabases::params(receiver));
        const auto expected = bankfx::content(s);
        const auto got = bankfx::content(r);
        // Every content table must be non-empty in the source and match row for row in the
        // receiver.
        for (const QString& table : bankfx::contentTables()) {
            QVERIFY2(!expected[table].isEmpty(), qPrintable(table));
            QCOMPARE(got[table], expected[table]);
        }
        // The receiver ends one level above where it started, while the source keeps its level.
        QCOMPARE(bankfx::curLevel(r), QString::number(level + 1));
        QCOMPARE(bankfx::curLevel(s), QString::number(level));
    }
};

QTEST_MAIN(UpdateRoundTrip)
#include "bankcraft_update_round_trip.moc"
