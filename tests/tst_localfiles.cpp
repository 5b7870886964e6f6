// Local database files as the programs meet them on a desk: in a folder of any name, opened by two
// programs at once, by whichever user runs them. CTest runs this program once as the user running
// the tests and once more as an ordinary user (scripts/as-ordinary-user.sh).
#include "AppContext.h"
#include "ConnectDB.h"
#include "Engine.h"
#include "IniFile.h"
#include "RecentList.h"
#include "RecordingMessages.h"
#include "Statement.h"
#include "TestDatabases.h"

#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#ifndef ZELV_DEMO_EXE
#error "ZELV_DEMO_EXE must name the zelv-demo executable"
#endif
#ifndef ZELV_SHARE_HELPER
#error "ZELV_SHARE_HELPER must name the sharing helper"
#endif

class TestLocalFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theEnginesFoldersAreTheUsersAlone();
    void twoProcessesShareOneFileAndSeeEachOthersRows();
    void demoDatabasesInACyrillicFolderPassTheConnectionCheck();
    void anInstalledProgramsSettingsGoToTheUsersOwnFolder();

private:
    // "Мои документы/ЗЕЛВ" under the test's folder: a start folder as users name them.
    QString startDir() const { return m_dbs.path(QStringLiteral("Мои документы/ЗЕЛВ")); }
    TestDatabases m_dbs;
};

void TestLocalFiles::initTestCase() {
    qInfo("running as uid %u", unsigned(::geteuid()));
    QVERIFY(QDir().mkpath(startDir()));
}

void TestLocalFiles::theEnginesFoldersAreTheUsersAlone() {
    const db::EngineSetup setup = db::configureEngine();
    QVERIFY2(setup.ok(), qPrintable(setup.error));
    QCOMPARE(qEnvironmentVariable("FIREBIRD"), setup.root);
    QCOMPARE(qEnvironmentVariable("FIREBIRD_LOCK"), setup.lockDir);
    // Nobody else can put lock files or a configuration where this user's programs take them from.
    for (const QString& dir : {setup.root, setup.lockDir}) {
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(dir).constData(), &st), 0);
        QVERIFY2(S_ISDIR(st.st_mode), qPrintable(dir));
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(st.st_mode & 077, 0u);
    }
}

void TestLocalFiles::twoProcessesShareOneFileAndSeeEachOthersRows() {
    const QString name = QStringLiteral("Мои документы/ЗЕЛВ/общая база.fdb");
    auto conn = m_dbs.createWithScript(name, QStringLiteral("create table T (N varchar(20));"));
    db::Transaction& tr = conn->defaultTransaction();
    db::exec(tr, "insert into T (N) values ('тест')");
    tr.commit();

    // The helper opens the file while this process keeps it open.
    QProcess helper;
    helper.start(QStringLiteral(ZELV_SHARE_HELPER), {m_dbs.path(name)});
    QVERIFY(helper.waitForStarted());
    const auto line = [&helper] {
        while (!helper.canReadLine() && helper.waitForReadyRead(60000)) {
        }
        return QString::fromUtf8(helper.readLine()).trimmed();
    };
    QCOMPARE(line(), QString("seen 1"));
    QCOMPARE(line(), QString("committed"));

    QCOMPARE(db::scalar(tr, "select count(*) from T where N = 'помощник'").toInt(), 1);
    db::exec(tr, "insert into T (N) values ('второй')");
    tr.commit();
    helper.write("check\n");
    QCOMPARE(line(), QString("rows второй,помощник,тест"));
    QVERIFY(helper.waitForFinished(60000));
    QCOMPARE(helper.exitCode(), 0);
}

void TestLocalFiles::demoDatabasesInACyrillicFolderPassTheConnectionCheck() {
    QProcess demo;
    demo.start(QStringLiteral(ZELV_DEMO_EXE), {startDir()});
    QVERIFY(demo.waitForFinished(240000));
    QVERIFY2(demo.exitCode() == 0, demo.readAllStandardError().constData());
    QVERIFY(QFile::exists(startDir() + QStringLiteral("/Base/ZELV_BTZ.demo")));

    // The programs' defaults follow the start folder; every database passes its check from there.
    RecordingMessages msgs;
    AppContext ctx(ProgramKind::Testdesk, startDir(), m_dbs.dir(), m_dbs.path("none.INI"), &msgs);
    for (DbKind kind : {DbKind::Bank, DbKind::Person, DbKind::Prot}) {
        QVERIFY(ctx.connection(kind).databaseName().contains(QStringLiteral("Мои документы/ЗЕЛВ/Base/")));
        QVERIFY2(ConnectDB(ctx, kind), msgs.shown.isEmpty() ? "" : qPrintable(msgs.last().text));
    }
    QVERIFY(msgs.shown.isEmpty());
    QVERIFY(db::scalar(ctx.DB_BTZ().defaultTransaction(), "select count(*) from QUEST").toInt() > 0);
}

void TestLocalFiles::anInstalledProgramsSettingsGoToTheUsersOwnFolder() {
    const QString programDir = m_dbs.path(QStringLiteral("установлено"));
    QVERIFY(QDir().mkpath(programDir));
    const QString programIni = programDir + QStringLiteral("/testdesk.INI");
    const QByteArray shipped = "[DB_BTZ]\r\nName1=srv:a\r\n";
    {
        QFile f(programIni);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(shipped);
    }
    QVERIFY(QFile::setPermissions(programDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const auto restore = qScopeGuard([&] { QFile::setPermissions(programDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    if (QFileInfo(programDir).isWritable())
        QSKIP("this user writes into any folder (root); the run as an ordinary user covers it");

    const QString userCopy = m_dbs.path(QStringLiteral("home/.config/zelv/testdesk.INI"));
    {
        IniFile ini(programIni, userCopy);
        QCOMPARE(ini.value("DB_BTZ", "Name1"), QString("srv:a")); // read beside the program
        RecentList::push(ini, "DB_BTZ", "srv:b");
        QVERIFY(ini.save());
    }
    QFile f(programIni);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), shipped);
    // The user's copy is read first from now on.
    IniFile again(programIni, userCopy);
    QCOMPARE(again.readFrom(), userCopy);
    QCOMPARE(RecentList::entries(again, "DB_BTZ"), (QStringList{"srv:b", "srv:a"}));
}

QTEST_GUILESS_MAIN(TestLocalFiles)
#include "tst_localfiles.moc"
