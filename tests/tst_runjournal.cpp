// The run journal and what it saves: the journal's own rules (what counts as pending, what is read
// back), a test run whose process is killed and that goes on with its answers and time from the
// list of unrecorded protocols, and a protocol database server stopped while the protocol is being
// written: "Записать позже", the server back, the protocol recorded exactly once. The server test
// runs a private Firebird server of its own on a free loopback port; the shared test server is never
// touched.
#include "WidgetDriver.h"
#include "AppContext.h"
#include "DbError.h"
#include "RecordingMessages.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "protocols/TfmProtView.h"
#include "testdesk/core/CompositionLoader.h"
#include "testdesk/core/RunJournal.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmMain.h"
#include "testdesk/ui/TfmRunList.h"
#include "testdesk/ui/TfmTesting.h"
#include "tst_testdesk_fixtures.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace testdesk;

namespace {

const QDateTime kTestDate(QDate(2024, 3, 11), QTime(9, 30));
const QDate kNextDate(2024, 9, 6);

QByteArray pngBytes() {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Programme 1 with three questions of one document, the second with a picture.
void fillBank(db::Connection& bank) {
    db::Transaction& tr = bank.defaultTransaction();
    BankRows b(tr);
    b.programme(1, 0, "Охрана труда");
    b.topic(1, 0, "Общие требования");
    b.doc(10, 0, "Инструкция А");
    b.question(101, 0, 1, 0, 10, 0, "1100");
    b.question(102, 0, 1, 0, 10, 0, "0100", ".png", pngBytes());
    b.question(103, 0, 1, 0, 10, 0, "1000");
    for (int q : {101, 102, 103})
        b.inProgramme(1, 0, q, 0);
    tr.commit();
}

TestContext runContext(db::Connection& bank) {
    TestContext tc;
    tc.TestCode = 3;
    tc.TestType = 3;
    tc.TestName = "Проверка знаний со штрафными баллами";
    tc.Correct = 2;
    tc.Wrong = -1;
    tc.TestTime = 1;
    tc.PersCode = 7;
    tc.FIO = "Иванов Иван Иванович";
    tc.ProgCode = 1;
    tc.ProgName = "Охрана труда";
    db::Transaction tr(bank);
    tc.Composition = CompositionLoader(tr).load(1, 0);
    tr.commit();
    tc.Composition[0].Docs[0].SelCnt = 3;
    return tc;
}

// The answers of a run in one line: per question its code, its flag and its chosen options by code.
QString answersOf(const QuestList& quests) {
    QStringList out;
    for (const TQuestEl& q : quests) {
        QStringList chosen;
        for (const TAnsEl& a : q.Answers)
            if (a.Selected)
                chosen << QString::number(a.AnsCode);
        out << QStringLiteral("%1%2:%3").arg(q.SysQuestCode).arg(q.Marked ? "*" : "").arg(chosen.join(','));
    }
    return out.join(' ');
}

int count(db::Connection& conn, const QString& sql) {
    db::Transaction tr(conn);
    const int n = db::scalar(tr, sql).toInt();
    tr.commit();
    return n;
}

// ---- the killed process ----

// The child: starts a run, answers, flags the second question, lets seven seconds go by, says
// "ready" with its answers and waits to be killed.
int runChild(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    RecordingMessages messages;
    AppContext ctx(ProgramKind::Testdesk, args.at(4), args.at(4), QDir(args.at(4)).filePath("child.INI"), &messages);
    ctx.DB_BTZ().setParams(TestDatabases::params(args.at(2)));
    ctx.DB_Prot().setParams(TestDatabases::params(args.at(3)));
    ctx.DB_BTZ().open();
    TestContext tc = runContext(ctx.DB_BTZ());
    auto* w = new TfmTesting(ctx, tc, kTestDate, kNextDate);
    w->setManualClock(true);
    w->setRandomSource(std::make_unique<SeededRandom>(17));
    w->show();
    w->start();
    if (w->state() != TfmTesting::State::Running)
        return 2;
    w->toggleOption(0);
    w->toggleOption(2);
    w->showNext();
    w->findChild<QCheckBox*>("cbLabel")->click();
    for (int i = 0; i < 7; ++i)
        w->tick();
    QTextStream(stdout) << "ready " << answersOf(w->questions()) << Qt::endl;
    return app.exec();
}

// ---- a private Firebird server ----

// A Firebird server of its own: its own root with a configuration that listens on a free loopback
// port, its own security database and lock folder, and its databases in its own folder. It can be
// stopped and started again over the same files.
class PrivateServer {
  public:
    PrivateServer() = default;
    ~PrivateServer() { stop(); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Why no server can be run here; empty when one can.
    QString unavailable() {
        for (const QString& root : {qEnvironmentVariable("ZELV_FIREBIRD_ROOT"),
                                    QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"),
                                    QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0"),
                                    QStringLiteral("/opt/firebird")})
            if (!root.isEmpty() && QFileInfo::exists(root + "/firebird.msg") && QFileInfo(root + "/plugins").isDir())
                m_systemRoot = root;
        for (const QString& bin : {m_systemRoot + "/bin/firebird", QStringLiteral("/usr/sbin/firebird")})
            if (QFileInfo(bin).isExecutable())
                m_binary = bin;
        m_isql = QStandardPaths::findExecutable("isql-fb");
        if (m_isql.isEmpty() && QFileInfo(m_systemRoot + "/bin/isql").isExecutable())
            m_isql = m_systemRoot + "/bin/isql";
        if (m_systemRoot.isEmpty() || m_binary.isEmpty() || m_isql.isEmpty())
            return QStringLiteral("no Firebird server installation found (set ZELV_FIREBIRD_ROOT)");
        return {};
    }

    // Lays out the root and the security database and starts the server.
    bool setUp(QString* error) {
        const QDir dir(m_dir.path());
        for (const char* sub : {"root", "lock", "sec", "data"})
            dir.mkpath(QString::fromLatin1(sub));
        const QDir system(m_systemRoot);
        for (const QString& entry : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (entry != u"firebird.conf" && entry != u"databases.conf" && entry != u"intl")
                QFile::link(system.filePath(entry), dir.filePath("root/" + entry));
        // The character sets are found only from a real folder of real files.
        dir.mkpath("root/intl");
        const QDir intl(system.filePath("intl"));
        for (const QString& entry : intl.entryList(QDir::Files))
            QFile::copy(intl.filePath(entry), dir.filePath("root/intl/" + entry));
        m_port = freePort();
        const QString security = dir.filePath("sec/security3.fdb");
        if (!write(dir.filePath("root/firebird.conf"),
                   QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                                  "UdfAccess = None\n")
                       .arg(m_port)
                       .arg(security)) ||
            !write(dir.filePath("root/databases.conf"),
                   QStringLiteral("security.db = %1\n{\n  RemoteAccess = false\n}\n").arg(security))) {
            *error = QStringLiteral("cannot write the server's configuration");
            return false;
        }
        const Settings s = Settings::load(nullptr);
        QProcess isql;
        isql.setProcessEnvironment(environment());
        isql.start(m_isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
        isql.write(QStringLiteral("create database '%1';\ncreate user %2 password '%3' using plugin Srp;\n"
                                  "grant create database to user %2;\ncommit;\n")
                       .arg(security, s.dbUser, s.dbPassword)
                       .toUtf8());
        isql.closeWriteChannel();
        if (!isql.waitForFinished(60000) || isql.exitCode() != 0 || !QFileInfo::exists(security)) {
            *error = QStringLiteral("cannot create the security database: ") + isql.readAllStandardError();
            return false;
        }
        return start(error);
    }

    bool start(QString* error) {
        m_server.setProcessEnvironment(environment());
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // The server goes with the test, however the test ends.
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_server.start(m_binary, {});
        if (!m_server.waitForStarted(10000)) {
            *error = QStringLiteral("the server did not start");
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            if (accepts())
                return true;
            if (m_server.state() == QProcess::NotRunning)
                break;
            QThread::msleep(100);
        }
        *error = QStringLiteral("the server does not listen: ") + m_server.readAll();
        return false;
    }

    void stop() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(2000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    QString database(const QString& fileName) const {
        return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(QDir(m_dir.path()).filePath("data/" + fileName));
    }

  private:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FIREBIRD", QDir(m_dir.path()).filePath("root"));
        env.insert("FIREBIRD_LOCK", QDir(m_dir.path()).filePath("lock"));
        env.insert("FIREBIRD_TMP", QDir(m_dir.path()).filePath("lock"));
        return env;
    }

    static bool write(const QString& file, const QString& text) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
    }

    static int freePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }

    bool accepts() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(m_port));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }

    QTemporaryDir m_dir;
    QString m_systemRoot;
    QString m_binary;
    QString m_isql;
    int m_port = 0;
    QProcess m_server;
};

} // namespace

class TstRunJournal : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    QTemporaryDir m_tmp;
    QString m_journals;
    RecordingMessages m_msgs;
    int m_n = 0;

    std::unique_ptr<AppContext> context() {
        auto ctx = std::make_unique<AppContext>(ProgramKind::Testdesk, m_tmp.path(), m_tmp.path(),
                                                m_tmp.filePath("program.INI"), &m_msgs);
        return ctx;
    }

    RunRecord record(const QString& fio, const QDateTime& started, RunRecord::State state) {
        RunRecord r;
        r.state = state;
        r.started = started;
        r.testDate = kTestDate;
        r.context.FIO = fio;
        r.context.TestTime = 20;
        r.elapsedSeconds = 65;
        return r;
    }

  private slots:
    void init() {
        m_msgs = RecordingMessages();
        m_journals = m_tmp.filePath(QStringLiteral("runs%1").arg(++m_n));
        qputenv("ZELV_RUN_JOURNALS", m_journals.toUtf8());
    }
    void cleanup() { deleteLeftoverDialogs(); }

    // A journal reads back as it was written; the pending runs are those no living window holds,
    // oldest first, and a folder without a readable journal is not one of them.
    void pendingRunsAreThoseNoWindowHolds() {
        RunRecord full = record("Петров", QDateTime(QDate(2024, 3, 11), QTime(10, 0)), RunRecord::State::Finished);
        full.protCode = 41;
        full.nextDate = kNextDate;
        full.currentIndex = 1;
        {
            auto bank = m_dbs.createBank("pending.fdb");
            fillBank(*bank);
            full.context = runContext(*bank);
        }
        TQuestEl q;
        q.SysQuestCode = 5;
        q.SysQuestLevel = 1;
        q.QuestText = "Вопрос «пять»\r\nвторая строка";
        q.Marked = true;
        q.Answers = {TAnsEl{2, 7, 1, "да", true}, TAnsEl{1, 3, 0, "нет", false}};
        full.quests = {q, q};
        QString error;
        {
            auto done = RunJournal::create(m_journals, full, &error);
            QVERIFY2(done && done->save(&error), qPrintable(error));
        }
        auto held = RunJournal::create(m_journals, record("Сидоров", QDateTime(QDate(2024, 3, 11), QTime(9, 0)),
                                                          RunRecord::State::Running),
                                       &error);
        QVERIFY2(held && held->save(&error), qPrintable(error));
        {
            auto older = RunJournal::create(
                m_journals, record("Орлов", QDateTime(QDate(2024, 3, 10), QTime(9, 0)), RunRecord::State::Running),
                &error);
            QVERIFY2(older && older->save(&error), qPrintable(error));
        }
        QDir(m_journals).mkpath("run-broken");
        QFile broken(QDir(m_journals).filePath("run-broken/run.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{\"format\": 1, \"id\": \"x\", \"sta");
        broken.close();

        const QList<RunJournal::Pending> pending = RunJournal::pending(m_journals);
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending[0].record.context.FIO, QStringLiteral("Орлов"));
        QCOMPARE(runStateText(pending[0].record), QStringLiteral("прерван, осталось 18:55"));
        const RunRecord& read = pending[1].record;
        QCOMPARE(runStateText(read), QStringLiteral("окончен, протокол не записан"));
        QVERIFY(!read.id.isEmpty());
        full.id = read.id;
        QCOMPARE(QJsonDocument(read.toJson()).toJson(), QJsonDocument(full.toJson()).toJson());
        QCOMPARE(read.quests.at(1).QuestText, q.QuestText);
        QCOMPARE(read.context.Composition[0].Docs[0].SelCnt, 3);

        // A window holds a run: another cannot open it, and it is not pending until let go.
        QVERIFY(!RunJournal::open(held->folder(), &error));
        held.reset();
        QCOMPARE(RunJournal::pending(m_journals).size(), 3);
    }

    // At start the list of unrecorded protocols comes up only when there is a run to show; the main
    // window's menu opens it at any time.
    void mainWindowOffersUnrecordedRunsAtStartAndFromItsMenu() {
        auto ctx = context();
        Tdm dm(*ctx);
        TfmMain main(*ctx, dm);
        QStringList shown;
        main.setModalRunner([&](QDialog& d) {
            auto* list = qobject_cast<TfmRunList*>(&d);
            shown << d.objectName() + QStringLiteral(" rows=%1").arg(list ? list->grid()->rowCount() : -1);
            return 0;
        });
        main.offerUnrecordedRuns();
        QVERIFY(shown.isEmpty());
        QString error;
        {
            auto run = RunJournal::create(m_journals, record("Петров", kTestDate, RunRecord::State::Finished), &error);
            QVERIFY2(run && run->save(&error), qPrintable(error));
        }
        main.offerUnrecordedRuns();
        QCOMPARE(shown, QStringList{"TfmRunList rows=1"});
        auto* action = main.findChild<QAction*>("nUnrecorded");
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Незаписанные протоколы"));
        action->trigger();
        QCOMPARE(shown.size(), 2);
    }

    // A test run in a process that is killed goes on from the list of unrecorded protocols with its
    // answers, its flag, the question that was on screen and the time it had left, and is recorded.
    void killedRunGoesOnWithItsAnswersAndTime() {
        const QString bankFile = m_dbs.path("killed-bank.fdb");
        {
            auto bank = m_dbs.createBank("killed-bank.fdb");
            fillBank(*bank);
        }
        auto prot = m_dbs.createProt("killed-prot.fdb");
        QTemporaryDir childTmp;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--child", bankFile, prot->databaseName(), childTmp.path()});
        QString ready;
        QVERIFY(QTest::qWaitFor(
            [&] {
                child.waitForReadyRead(100);
                while (child.canReadLine()) {
                    const QString line = QString::fromUtf8(child.readLine()).trimmed();
                    if (line.startsWith("ready "))
                        ready = line.mid(6);
                }
                return !ready.isEmpty() || child.state() == QProcess::NotRunning;
            },
            120000));
        QVERIFY2(!ready.isEmpty(), "the child did not start its run");
        child.kill();
        QVERIFY(child.waitForFinished(10000));

        const QList<RunJournal::Pending> pending = RunJournal::pending(m_journals);
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].record.state, RunRecord::State::Running);
        QCOMPARE(answersOf(pending[0].record.quests), ready);

        auto ctx = context();
        ctx->DB_Prot().setParams(TestDatabases::params(prot->databaseName()));
        ctx->DB_Prot().open();
        TestContext tc;
        TfmRunList list(*ctx, tc);
        QCOMPARE(list.grid()->rowCount(), 1);
        QCOMPARE(list.grid()->item(0, 5)->text(), QStringLiteral("прерван, осталось 0:53"));
        QVERIFY(!list.findChild<QPushButton*>("bRecord")->isEnabled());
        QString resumed, questionShown, timeLeft;
        int viewed = 0;
        list.setModalRunner([&](QDialog& d) {
            if (auto* run = qobject_cast<TfmTesting*>(&d)) {
                run->setManualClock(true);
                run->show();
                if (!QTest::qWaitFor([&] { return run->state() == TfmTesting::State::Running; }))
                    return 0;
                resumed = answersOf(run->questions());
                questionShown = run->findChild<QLabel*>("lbQuestNum")->text();
                timeLeft = run->findChild<QProgressBar*>("pbTime")->text();
                run->tick();
                m_msgs.answers.enqueue(true);
                click(run, "bEndTest");
            } else if (qobject_cast<protocols::TfmProtView*>(&d)) {
                ++viewed;
            }
            return 0;
        });
        click(&list, "bResume");
        QCOMPARE(resumed, ready);
        QCOMPARE(questionShown, QStringLiteral("2"));
        QCOMPARE(timeLeft, QStringLiteral("Осталось 0:53"));
        QCOMPARE(viewed, 1);
        QCOMPARE(list.grid()->rowCount(), 0);
        QVERIFY(RunJournal::pending(m_journals).isEmpty());

        db::Transaction tr(*prot);
        QCOMPARE(db::scalar(tr, "select count(*) from Protocol").toInt(), 1);
        QCOMPARE(db::scalar(tr, "select FIO from Protocol").toString(), QStringLiteral("Иванов Иван Иванович"));
        QCOMPARE(db::scalar(tr, "select CurDate from Protocol").toDateTime(), kTestDate);
        QStringList recorded;
        for (const db::Row& r : db::query(tr, "select SysQuestCode, AnsCode from ProtAns where SelectAns = 1 "
                                              "order by SysQuestCode, AnsCode"))
            recorded << QStringLiteral("%1:%2").arg(r.integer("SYSQUESTCODE")).arg(r.integer("ANSCODE"));
        // The picture came back from the journal, though this process's cache never had it.
        QCOMPARE(db::scalar(tr, "select PictBody from ProtQuest where SysQuestCode = 102").toByteArray(), pngBytes());
        tr.commit();
        QStringList expected;
        for (const QString& q : ready.split(' '))
            for (const QString& a : q.section(':', 1).split(',', Qt::SkipEmptyParts))
                expected << q.section(':', 0, 0).remove('*') + u':' + a;
        expected.sort();
        recorded.sort();
        QCOMPARE(recorded, expected);
    }

    // The protocol database's server stops while the protocol is being written: the retry through a
    // fresh connection fails too, the examiner chooses "Записать позже"; with the server back the list
    // records the run, and the protocol is there exactly once.
    void serverStoppedWhileWritingIsRecordedOnceWhenBack() {
        PrivateServer server;
        const QString why = server.unavailable();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        // The embedded engine is loaded before any remote attachment: loaded after one, it leaves the
        // leak checker unable to stop the process's threads at exit.
        auto bank = m_dbs.createBank("server-bank.fdb");
        fillBank(*bank);
        QString error;
        QVERIFY2(server.setUp(&error), qPrintable(error));

        const QString protName = server.database("prot.fdb");
        {
            db::Connection prot(TestDatabases::params(protName));
            db::createDatabaseFromScript(prot, Settings::load(nullptr).protSchemaScript);
        }
        auto ctx = context();
        ctx->DB_BTZ().setParams(TestDatabases::params(bank->databaseName()));
        ctx->DB_Prot().setParams(TestDatabases::params(protName));
        ctx->DB_Prot().open();
        TestContext tc = runContext(*bank);

        QPointer<TfmTesting> w = new TfmTesting(*ctx, tc, kTestDate, kNextDate);
        w->setManualClock(true);
        w->setRandomSource(std::make_unique<SeededRandom>(3));
        int stops = 0;
        w->setWriterHook([&](ProtocolWriter::Stage stage) {
            if (stage == ProtocolWriter::Stage::BeforeCommit && stops++ == 0)
                server.stop();
        });
        w->show();
        QTRY_COMPARE(w->state(), TfmTesting::State::Running);
        w->toggleOption(1);
        const QString answers = answersOf(w->questions());
        m_msgs.answers.enqueue(true);
        click(w, "bEndTest");
        QCOMPARE(stops, 1);
        QCOMPARE(w->state(), TfmTesting::State::Ending);
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_msgs.last().text.startsWith(QStringLiteral("Протокол не записан.")), qPrintable(m_msgs.last().text));
        click(w, "bWriteLater");
        QTRY_VERIFY(w.isNull());

        QVERIFY2(server.start(&error), qPrintable(error));
        TfmRunList list(*ctx, tc);
        int viewed = 0;
        list.setModalRunner([&](QDialog&) { return ++viewed, 0; });
        QCOMPARE(list.grid()->rowCount(), 1);
        QCOMPARE(answersOf(list.runs().at(0).record.quests), answers);
        click(&list, "bRecord");
        QCOMPARE(viewed, 1);
        QCOMPARE(list.grid()->rowCount(), 0);
        QVERIFY(RunJournal::pending(m_journals).isEmpty());

        db::Connection check(TestDatabases::params(protName));
        check.open();
        QCOMPARE(count(check, "select count(*) from Protocol"), 1);
        QCOMPARE(count(check, "select count(*) from ProtQuest"), 3);
        QCOMPARE(count(check, "select count(*) from ProtAns"), 12);
        QCOMPARE(count(check, "select count(*) from ProtAns where SelectAns = 1"), 1);
        check.close();
        ctx->DB_Prot().close();
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TstRunJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runjournal.moc"
