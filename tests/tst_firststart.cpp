// The start of an installed program from the desktop menu: which folder it works in, the first-start
// dialog of a user's data folder without databases, and the choice it remembers for the next start.
#include "AppContext.h"
#include "RecordingMessages.h"
#include "StartFolder.h"
#include "TestDatabases.h"
#include "TfmConnectBase.h"
#include "TfmFirstStart.h"
#include "UserSetup.h"
#include "WidgetDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// Tests how the start folder is chosen between the working folder and a per-user folder, and how a
// per-user folder without databases is set up on first start. UserStart builds an AppContext on a
// fresh home directory, with RecordingMessages capturing every message it shows. ModalScript
// answers the modal dialogs that offerFirstStart opens while it is still running, in the order the
// steps were queued. After each run, a second UserStart on the same home checks what the next
// start sees through UserSetup, firstStartNeeded and offerFirstStart.
Q_DECLARE_METATYPE(ProgramKind)
Q_DECLARE_METATYPE(QList<DbKind>)

namespace {

// Answers the modal dialogs that open one after another: each step waits for a dialog of its class
// to become the active modal window and then handles it. Buttons that open further dialogs are
// clicked through the event loop (clickLater), so the next step's dialog is seen while they run.
class ModalScript : public QObject {
  public:
    using Step = std::function<void(QWidget*)>;
    // Steps run in the order they were added, each one once, and only for a dialog whose class
    // matches.
    void expect(const char* className, Step step) { m_steps.append({className, std::move(step)}); }
    // The script polls every 10 ms, because offerFirstStart blocks in a modal event loop and only
    // timers and queued events still run.
    void start() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // The same widget is skipped so that one dialog that stays open is not handled by two
            // steps. A dialog of an unexpected class is ignored until the expected one becomes
            // active.
            if (!w || w == m_current || m_steps.isEmpty() || !w->inherits(m_steps.first().first))
                return;
            // m_current is a QPointer, so it turns null when the dialog is deleted. A later dialog
            // created at the same address is then not mistaken for the handled one.
            m_current = w;
            // The step is taken off the list before it runs, so finished() is already true once
            // the last step starts.
            const Step step = m_steps.takeFirst().second;
            step(w);
        });
        m_timer.start();
    }
    // This is true only when a dialog of every expected class has appeared, which shows that no
    // awaited dialog was missed.
    bool finished() const { return m_steps.isEmpty(); }
    // Returns the class names still waited for, used in failure messages.
    QStringList pending() const {
        QStringList names;
        for (const auto& s : m_steps)
            names << QString::fromLatin1(s.first);
        return names;
    }

  private:
    QList<QPair<const char*, Step>> m_steps;
    QPointer<QWidget> m_current;
    QTimer m_timer;
};

// QVERIFY2 inside this void helper fails the test and returns from the helper only, so the calling
// step goes on.
void clickLater(QWidget* window, const QString& name) {
    auto* b = window->findChild<QAbstractButton*>(name);
    QVERIFY2(b, qPrintable(name));
    QVERIFY2(b->isEnabled(), qPrintable(name + " is disabled"));
    // The click is queued so that the step returns first. If the click opens another modal dialog
    // or ends one, the polling timer keeps working.
    QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
}

// A program's context on a user's data folder that does not exist yet, as an installed program
// started from the menu has it.
struct UserStart {
    // A working folder equal to home, with no Base and installed set to true, makes choose pick
    // the per-user folder home/ZELV. Members are built in declaration order, so messages exists
    // before ctx takes its address, and place is filled before ctx reads place.dir.
    explicit UserStart(ProgramKind program, const QString& home)
        : place(startfolder::choose(home, true, home)),
          ctx(program, place.dir, QDir(home).filePath("tmp"), QDir(home).filePath("program.INI"), &messages),
          setup(QDir(home).filePath(".config/zelv/ZELV.INI")) {}
    RecordingMessages messages;
    StartPlace place;
    AppContext ctx;
    UserSetup setup;
};

// Only non-Information messages count, each as "caption: text", so an empty list means nothing
// went wrong.
QStringList errors(const RecordingMessages& messages) {
    QStringList out;
    for (const auto& e : messages.shown)
        if (e.icon != MessageService::Icon::Information)
            out << e.caption + ": " + e.text;
    return out;
}

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
  private slots:
    void theStartFolderFollowsTheWorkingFolderAndTheInstallation_data();
    void theStartFolderFollowsTheWorkingFolderAndTheInstallation();
    void anEmptyUserFolderLeadsToTheDialogAndTheDemoIsCreatedAndOpened();
    void laterLeavesEverythingAndAsksAgain();
    void demoFilesLeftThereAreReplacedOnlyWhenTheUserAgrees_data();
    void demoFilesLeftThereAreReplacedOnlyWhenTheUserAgrees();
    void chosenDatabasesAreRememberedForTheNextStart_data();
    void chosenDatabasesAreRememberedForTheNextStart();
    void aServerIsTriedFirstAndCorrectedInTheConnectionDialog();
    void serverDatabaseNames_data();
    void serverDatabaseNames();
    // QtTest calls cleanup after every test function and data row, so a dialog left by one case
    // cannot become the active modal widget of the next.
    void cleanup() { deleteLeftoverDialogs(); }
};

// The rows show that the per-user folder is chosen only when the program is installed and the
// working folder has no Base.
void TestFirstStart::theStartFolderFollowsTheWorkingFolderAndTheInstallation_data() {
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("workHasBase");
    QTest::addColumn<bool>("perUser");
    QTest::newRow("checkout or demo folder") << false << true << false;
    QTest::newRow("build folder without Base") << false << false << false;
    QTest::newRow("installed, started in a folder with Base") << true << true << false;
    QTest::newRow("installed, started from the menu") << true << false << true;
}

// The installed layout is faked under a temporary prefix, with bin beside
// share/zelv/db/ZELV_BTZ.sql.
void TestFirstStart::theStartFolderFollowsTheWorkingFolderAndTheInstallation() {
    QFETCH(bool, installed);
    QFETCH(bool, workHasBase);
    QFETCH(bool, perUser);
    QTemporaryDir root;
    const QString prefix = root.filePath("usr");
    QVERIFY(QDir().mkpath(prefix + "/bin"));
    if (installed) {
        QVERIFY(QDir().mkpath(prefix + "/share/zelv/db"));
        QFile script(prefix + "/share/zelv/db/ZELV_BTZ.sql");
        // An empty script file is enough, because the installed check passes with only its
        // existence.
        QVERIFY(script.open(QIODevice::WriteOnly));
    }
    // A non-Latin folder name checks that the paths survive non-ASCII characters.
    const QString work = root.filePath("рабочая папка");
    QVERIFY(QDir().mkpath(workHasBase ? work + "/Base" : work));
    const QString home = root.filePath("home");

    const QString data = startfolder::installedDataDir(prefix + "/bin");
    // installedDataDir gives the cleaned share/zelv path next to bin when the script is there, and
    // an empty string otherwise.
    QCOMPARE(data, installed ? QDir::cleanPath(prefix + "/share/zelv") : QString());
    const StartPlace place = startfolder::choose(work, !data.isEmpty(), home);
    QCOMPARE(place.perUser, perUser);
    // The per-user folder is always ZELV inside home, and the other folder is the working folder
    // itself.
    QCOMPARE(place.dir, perUser ? QDir::cleanPath(home + "/ZELV") : QDir::cleanPath(work));
}

void TestFirstStart::anEmptyUserFolderLeadsToTheDialogAndTheDemoIsCreatedAndOpened() {
    QTemporaryDir home;
    UserStart start(ProgramKind::Testdesk, home.path());
    QVERIFY(start.place.perUser);
    // A per-user folder that does not exist yet counts as a first start.
    QVERIFY(firstStartNeeded(start.ctx, start.place.perUser, start.setup));

    ModalScript script;
    bool demoOffered = false;
    script.expect("TfmFirstStart", [&](QWidget* dialog) {
        auto* demo = dialog->findChild<QRadioButton*>("rbDemo");
        // Demo must be the preselected choice.
        demoOffered = demo && demo->isChecked();
        clickLater(dialog, "bOk");
    });
    script.start();
    // offerFirstStart returns true when it showed the dialog.
    QVERIFY(offerFirstStart(start.ctx, start.place.perUser, start.setup, nullptr));
    QVERIFY(script.finished());
    QVERIFY(demoOffered);

    const QDir zelv(home.filePath("ZELV"));
    for (const char* file :
         {"Base/ZELV_BTZ.demo", "Base/ZELV_Person.demo", "Base/ZELV_Prot.demo", "LIB/Index.htm"})
        QVERIFY2(zelv.exists(file), file);
    // On failure, the message lists the recorded errors so that the cause of the closed database
    // is visible.
    QVERIFY2(start.ctx.DB_BTZ().isOpen(), qPrintable(errors(start.messages).join('\n')));
    QCOMPARE(start.ctx.DB_BTZ().databaseName(), zelv.filePath("Base/ZELV_BTZ.demo"));
    QCOMPARE(start.ctx.LibIndexFile, zelv.filePath("LIB/Index.htm"));
    QCOMPARE(errors(start.messages), QStringList());

    // The next start finds the databases and asks nothing.
    UserStart next(ProgramKind::Testdesk, home.path());
    // The demo choice is written to the setup file and read back by a fresh UserSetup.
    QCOMPARE(next.setup.choice(), UserSetup::Choice::Demo);
    // With the demo databases present, the next start shows no dialog and returns false.
    QVERIFY(!offerFirstStart(next.ctx, next.place.perUser, next.setup, nullptr));
}

void TestFirstStart::laterLeavesEverythingAndAsksAgain() {
    QTemporaryDir home;
    UserStart start(ProgramKind::Studydesk, home.path());
    ModalScript script;
    script.expect("TfmFirstStart", [](QWidget* dialog) { clickLater(dialog, "bCancel"); });
    script.start();
    // offerFirstStart still returns true when the user postpones, because the dialog was shown.
    QVERIFY(offerFirstStart(start.ctx, true, start.setup, nullptr));
    QVERIFY(script.finished());
    QVERIFY(!QDir(home.filePath("ZELV/Base")).exists());
    QVERIFY(!start.ctx.DB_BTZ().isOpen());
    QCOMPARE(start.setup.choice(), UserSetup::Choice::None);
    // A fresh UserSetup from the same file checks what was stored on disk, not the object's state
    // in memory.
    QVERIFY(firstStartNeeded(start.ctx, true, UserSetup(start.setup.fileName())));
    // The same empty folder as a working folder (a build folder, say) is never a first start.
    QVERIFY(!firstStartNeeded(start.ctx, false, UserSetup(start.setup.fileName())));
}

void TestFirstStart::demoFilesLeftThereAreReplacedOnlyWhenTheUserAgrees_data() {
    QTest::addColumn<bool>("agree");
    QTest::newRow("Нет") << false;
    QTest::newRow("Да") << true;
}

// RecordingMessages takes the place of real message boxes, so the dialog is driven directly and
// the question is answered from a queue.
void TestFirstStart::demoFilesLeftThereAreReplacedOnlyWhenTheUserAgrees() {
    QFETCH(bool, agree);
    QTemporaryDir home;
    // The databases were deleted, the library of an earlier demo is still there.
    const QString index = home.filePath("ZELV/LIB/Index.htm");
    QVERIFY(QDir().mkpath(home.filePath("ZELV/LIB")));
    QFile old(index);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The context is created only after the old library exists, as on a real later start.
    UserStart start(ProgramKind::Bankcraft, home.path());
    QVERIFY(firstStartNeeded(start.ctx, true, start.setup));

    TfmFirstStart dialog(start.ctx, start.setup);
    dialog.show();
    // The answer must be queued before the click, because the question is asked inside the click.
    start.messages.answers.enqueue(agree);
    click(&dialog, "bOk");
    // Exactly one message appears, which is the question about overwriting, and no error.
    QCOMPARE(start.messages.shown.size(), 1);
    const auto& question = start.messages.shown.first();
    QCOMPARE(question.icon, MessageService::Icon::Question);
    QCOMPARE(question.defaultButton, MessageService::Default::No);
    QVERIFY2(question.text.contains(QDir::toNativeSeparators(index)), qPrintable(question.text));
    // On a no, the dialog stays open so that the user can choose something else. On a yes, it
    // closes.
    QCOMPARE(dialog.isVisible(), !agree);
    // The old file holds 3 bytes ("old"), so a larger size shows that the demo library replaced
    // it.
    QCOMPARE(QFileInfo(index).size() > 3, agree);
    QCOMPARE(QFileInfo::exists(home.filePath("ZELV/Base/ZELV_BTZ.demo")), agree);
    QCOMPARE(start.ctx.DB_BTZ().isOpen(), agree);
}

void TestFirstStart::chosenDatabasesAreRememberedForTheNextStart_data() {
    QTest::addColumn<ProgramKind>("program");
    QTest::addColumn<QList<DbKind>>("asked");
    QTest::newRow("testdesk: all three")
        << ProgramKind::Testdesk << QList<DbKind>{DbKind::Bank, DbKind::Person, DbKind::Prot};
    QTest::newRow("studydesk: the bank only") << ProgramKind::Studydesk << QList<DbKind>{DbKind::Bank};
}

void TestFirstStart::chosenDatabasesAreRememberedForTheNextStart() {
    QFETCH(ProgramKind, program);
    QFETCH(QList<DbKind>, asked);
    TestDatabases dbs;
    // Non-ASCII file names check that the database paths keep their characters through the
    // connection dialog and the setup file.
    const QMap<DbKind, QString> files = {{DbKind::Bank, dbs.path("банк.fdb")},
                                         {DbKind::Person, dbs.path("сотрудники.fdb")},
                                         {DbKind::Prot, dbs.path("протоколы.fdb")}};
    dbs.createBank("банк.fdb")->close();
    dbs.createPerson("сотрудники.fdb")->close();
    dbs.createProt("протоколы.fdb")->close();

    QTemporaryDir home;
    UserStart start(program, home.path());
    ModalScript script;
    script.expect("TfmFirstStart", [](QWidget* dialog) {
        dialog->findChild<QRadioButton*>("rbDatabases")->click();
        clickLater(dialog, "bOk");
    });
    QList<DbKind> shown;
    // One connection step is queued per asked kind. The lambdas capture shown and files by
    // reference, and both outlive the run.
    for (int i = 0; i < asked.size(); ++i)
        script.expect("TfmConnectBase", [&](QWidget* dialog) {
            // Each dialog's own kind picks the file to type, so the order check below is
            // independent of the typing.
            const DbKind kind = static_cast<TfmConnectBase*>(dialog)->kind();
            shown << kind;
            typeInto(dialog, "DBConnString", files.value(kind));
            // The test click runs at once, before the queued exit, so the connection is checked
            // while the dialog is still open.
            click(dialog, "btnTest");
            clickLater(dialog, "btnExit");
        });
    script.start();
    QVERIFY(offerFirstStart(start.ctx, true, start.setup, nullptr));
    QVERIFY2(script.finished(), qPrintable(script.pending().join(", ")));
    // The dialogs must come in the listed order: bank, person, protocols for testdesk, and the
    // bank alone for studydesk.
    QCOMPARE(shown, asked);
    QCOMPARE(errors(start.messages), QStringList());

    // The next start of any program of this user uses them, and asks nothing.
    UserStart next(ProgramKind::Bankcraft, home.path());
    QCOMPARE(next.setup.choice(), UserSetup::Choice::Databases);
    // applyTo puts the remembered database names into the context's connections.
    next.setup.applyTo(next.ctx);
    for (DbKind kind : asked)
        QCOMPARE(next.ctx.connection(kind).databaseName(), files.value(kind));
    QVERIFY(!firstStartNeeded(next.ctx, true, next.setup));
}

void TestFirstStart::aServerIsTriedFirstAndCorrectedInTheConnectionDialog() {
    TestDatabases dbs;
    dbs.createBank("банк.fdb")->close();
    QTemporaryDir home;
    UserStart start(ProgramKind::Studydesk, home.path());
    ModalScript script;
    bool okWithoutServer = true;
    script.expect("TfmFirstStart", [&](QWidget* dialog) {
        dialog->findChild<QRadioButton*>("rbServer")->click();
        // The state of bOk is read before any server is typed, so it must be disabled for an empty
        // server.
        okWithoutServer = dialog->findChild<QPushButton*>("bOk")->isEnabled();
        // A port nobody listens on: refused at once.
        typeInto(dialog, "edServer", "127.0.0.1/1");
        typeInto(dialog, "edServerFolder", "/srv/zelv/");
        clickLater(dialog, "bOk");
    });
    QString offered;
    script.expect("TfmConnectBase", [&](QWidget* dialog) {
        offered = dialog->findChild<QLineEdit*>("DBConnString")->text();
        typeInto(dialog, "DBConnString", dbs.path("банк.fdb"));
        click(dialog, "btnTest");
        clickLater(dialog, "btnExit");
    });
    script.start();
    QVERIFY(offerFirstStart(start.ctx, true, start.setup, nullptr));
    QVERIFY2(script.finished(), qPrintable(script.pending().join(", ")));
    QVERIFY2(!okWithoutServer, "Продолжить is enabled without a server name");
    // The offered name joins the server, a colon and the folder with ZELV_BTZ.fdb, and the
    // trailing slash is not doubled.
    QCOMPARE(offered, QString("127.0.0.1/1:/srv/zelv/ZELV_BTZ.fdb"));
    // The server's refusal was told (by the connection check) before the dialog came up.
    QVERIFY(!start.messages.shown.isEmpty());
    QCOMPARE(start.messages.shown.first().caption, QString("Ошибка сервера"));
    QCOMPARE(start.setup.choice(), UserSetup::Choice::Server);
    // The bank database remembered is the path corrected in the connection dialog, not the refused
    // server name.
    QCOMPARE(UserSetup(start.setup.fileName()).database(DbKind::Bank), dbs.path("банк.fdb"));
}

void TestFirstStart::serverDatabaseNames_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << "/srv/zelv" << int(DbKind::Bank) << "srv:/srv/zelv/ZELV_BTZ.fdb";
    QTest::newRow("trailing slash") << "/srv/zelv/" << int(DbKind::Person) << "srv:/srv/zelv/ZELV_Person.fdb";
    // Surrounding spaces are trimmed, a separator is added only when the folder lacks one, and
    // Windows backslashes are kept.
    QTest::newRow("Windows folder") << " d:\\base\\ " << int(DbKind::Prot) << "srv:d:\\base\\ZELV_Prot.fdb";
}

void TestFirstStart::serverDatabaseNames() {
    QFETCH(QString, folder);
    QFETCH(int, kind);
    QFETCH(QString, name);
    // The kind column carries an int and is cast back, because only QList<DbKind> is declared as a
    // metatype.
    QCOMPARE(TfmFirstStart::serverDatabase(" srv ", folder, DbKind(kind)), name);
}

// QTEST_MAIN creates a QApplication here because the widgets module is included, and the dialogs
// need one.
QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
