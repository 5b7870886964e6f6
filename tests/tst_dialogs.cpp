// The settings dialogs (connections, library, pictures), the viewers they open and the real message
// service, driven through the recording message service against real database files.
#include "AppContext.h"
#include "ConnectDB.h"
#include "Cp1251.h"
#include "IniFile.h"
#include "LibBrowser.h"
#include "QtMessageService.h"
#include "RecordingMessages.h"
#include "TestDatabases.h"
#include "TfmViewDBConnect.h"
#include "TfmViewDB_PersConnect.h"
#include "TfmViewDB_ProtConnect.h"
#include "TfmViewLib.h"
#include "TfmViewLibrary.h"
#include "TfmViewPict.h"
#include "TfmViewPicture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

// Declaring the two enums as metatypes lets QTest::addColumn and QFETCH carry them as data
// columns. The message-box tests pass their icons as plain ints, so those need no declaration.
Q_DECLARE_METATYPE(DbKind)
Q_DECLARE_METATYPE(ProgramKind)

namespace {

// Texts that span several lines use Windows line breaks, so expected messages are built with this
// separator between their lines.
const QString kCrLf = QStringLiteral("\r\n");

// Creates the parent folders first, so callers can name files in sub-folders of the temporary
// directory that do not exist yet. If the open fails, QVERIFY2 marks the running test failed and
// returns from this helper only; the caller keeps going.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// Maps a database kind to its connection dialog. All three dialogs share TfmConnectBase, so one
// data-driven test can drive any of them through the same object names.
std::unique_ptr<TfmConnectBase> makeConnectDialog(AppContext& ctx, DbKind kind) {
    switch (kind) {
    case DbKind::Bank:
        return std::make_unique<TfmViewDBConnect>(ctx);
    case DbKind::Person:
        return std::make_unique<TfmViewDB_PersConnect>(ctx);
    case DbKind::Prot:
        return std::make_unique<TfmViewDB_ProtConnect>(ctx);
    }
    return {};
}

// Collects the action texts in menu order. The recent-list test compares that order against the
// INI's key order.
QStringList menuTexts(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out << a->text();
    return out;
}

// findChild searches all descendants by object name. Asking for QAbstractButton finds both the
// push buttons and the tool buttons of the dialogs.
void click(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    button->click();
}

// Runs `inspect` on the modal window that the next event loop shows, then lets it go on.
void onNextModal(std::function<void(QWidget*)> inspect) {
    // The zero-delay timer is queued before the caller makes its blocking call. The modal window's
    // own event loop then runs it while the window is active. The inspector must accept the window
    // or click one of its buttons; otherwise the blocking call never returns. Callers capture
    // locals by reference, and those locals stay alive until that call returns.
    QTimer::singleShot(0, [inspect] { inspect(QApplication::activeModalWidget()); });
}

} // namespace

// The four database files are created once for the whole class. Before each test function and each
// data row, the recorder's state is reset and the INI is removed.
class TstDialogs : public QObject {
    Q_OBJECT

  private:
    // Both folder arguments get the temporary directory. Every message and file-dialog request
    // goes to the recording service, so no real window blocks a test.
    std::unique_ptr<AppContext> makeContext(ProgramKind program, const QString& iniFile) {
        auto ctx = std::make_unique<AppContext>(program, m_tmp.path(), m_tmp.path(), iniFile, &m_messages);
        return ctx;
    }
    // One INI path is shared by all tests; init deletes the file, so a test that writes none
    // starts without one.
    QString iniPath() const { return QDir(m_tmp.path()).filePath(QStringLiteral("program.INI")); }

    RecordingMessages m_messages;
    QTemporaryDir m_tmp;
    TestDatabases m_dbs;
    // The connections are closed at once in initTestCase; only the database files they created are
    // used afterwards.
    std::unique_ptr<db::Connection> m_bank;
    std::unique_ptr<db::Connection> m_bankLevel3;
    std::unique_ptr<db::Connection> m_person;
    std::unique_ptr<db::Connection> m_prot;

  private slots:
    // Creates the databases under the TestDatabases helper. The dialogs later find them through
    // m_dbs.path().
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_bank = m_dbs.createBank(QStringLiteral("bank.fdb"));
        // This bank is the one whose success message in bankcraft must end with "Уровень доступа
        // 3" (access level 3).
        m_bankLevel3 = m_dbs.createBank(QStringLiteral("bank3.fdb"), true, 3);
        m_person = m_dbs.createPerson(QStringLiteral("person.fdb"));
        m_prot = m_dbs.createProt(QStringLiteral("prot.fdb"));
        // The test process only needs the files; the dialogs attach on their own.
        m_bank->close();
        m_bankLevel3->close();
        m_person->close();
        m_prot->close();
    }

    // Clears the recorded file dialogs and the queue of prepared file answers, so an answer queued
    // by one test cannot be consumed by the next.
    void init() {
        m_messages.clear();
        m_messages.fileDialogs.clear();
        m_messages.files.clear();
        QFile::remove(iniPath());
    }

    // ---- connection dialogs ----

    void recentListOffersTheNamedEntriesOfTheDialogsSection_data() {
        // Each row names a dialog kind, the raw INI bytes and the entries its recent-list menu
        // must show, in key order.
        QTest::addColumn<DbKind>("kind");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("expected");
        // The INI is encoded as Windows-1251, so the Cyrillic path in the bank section also checks
        // that the file is read in that encoding.
        const QByteArray ini =
            cp1251::fromUnicode(QStringLiteral("[DB_BTZ]\r\nName1=srv:btz1\r\nName2=srv:btz2\r\n"
                                               "Name4=d:\\base\\Тест.gdb\r\n"
                                               "[DB_Pers]\r\nName1=srv:pers\r\nName2=  \r\n"
                                               "[DB_Prot]\r\nName3=srv:prot3\r\n"));
        // Name3 is absent but Name4 still appears, so a missing key is skipped rather than ending
        // the list.
        QTest::newRow("bank, third key missing")
            << DbKind::Bank << ini << QStringList{"srv:btz1", "srv:btz2", "d:\\base\\Тест.gdb"};
        // Name2 holds only spaces and is left out of the menu.
        QTest::newRow("personnel, a blank entry") << DbKind::Person << ini << QStringList{"srv:pers"};
        QTest::newRow("protocols") << DbKind::Prot << ini << QStringList{"srv:prot3"};
        // With no INI the menu is empty, and the button must then be disabled.
        QTest::newRow("no INI file") << DbKind::Prot << QByteArray() << QStringList{};
    }
    // Runs one of the rows above: the recent-list menu must list the INI's named entries for the
    // dialog's own section, in order.
    void recentListOffersTheNamedEntriesOfTheDialogsSection() {
        QFETCH(DbKind, kind);
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, expected);
        if (!ini.isEmpty())
            writeFile(iniPath(), ini);
        auto ctx = makeContext(ProgramKind::Testdesk, iniPath());
        // The connection's current name is set before the dialog is built. The edit must show this
        // name, not the first recent entry.
        ctx->connection(kind).setDatabaseName(QStringLiteral("srv:current"));
        auto dialog = makeConnectDialog(*ctx, kind);

        QCOMPARE(dialog->windowTitle(), QStringLiteral("Подключение к базе данных"));
        auto* menu = dialog->findChild<QMenu*>(QStringLiteral("pmBaseList"));
        QVERIFY(menu);
        QCOMPARE(menuTexts(menu), expected);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("DBConnString"));
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("srv:current"));
        auto* button = dialog->findChild<QToolButton*>(QStringLiteral("bBaseList"));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("Последние открытые БД"));
        QCOMPARE(button->menu(), menu);
        // No blank rows to choose; a list with nothing in it leaves the button disabled.
        QCOMPARE(button->isEnabled(), !expected.isEmpty());

        // Choosing an entry puts it into the edit.
        for (int i = int(expected.size()) - 1; i >= 0; --i) {
            menu->actions().at(i)->trigger();
            QCOMPARE(edit->text(), expected.at(i));
        }
        // Nothing in building the dialog or choosing entries may produce a message.
        QVERIFY(m_messages.shown.isEmpty());
    }

    // Only the beginning of the text is compared; the driver's own error text follows it.
    void testWithAnEmptyEditEndsInTheClientError() {
        auto ctx = makeContext(ProgramKind::Testdesk, iniPath());
        ctx->DB_BTZ().setDatabaseName(m_dbs.path(QStringLiteral("bank.fdb")));
        TfmViewDBConnect dialog(*ctx);
        dialog.findChild<QLineEdit*>(QStringLiteral("DBConnString"))->clear();

        click(&dialog, "btnTest");
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().caption, QStringLiteral("Ошибка клиента"));
        QCOMPARE(m_messages.last().icon, MessageService::Icon::Error);
        QVERIFY(m_messages.last().text.startsWith(
            QStringLiteral("В результате попытки подключения к БД тестовых заданий ") + kCrLf +
            QStringLiteral("  получено сообщение об ошибке:") + kCrLf));
        // The failed attempt must not leave the bank connection open.
        QVERIFY(!ctx->DB_BTZ().isOpen());
    }

    // Rows cover a bank connection that was open and one that was closed before the dialog.
    void aFailedTestLeavesTheConnectionThatWasInForce_data() {
        QTest::addColumn<bool>("wasOpen");
        QTest::newRow("open before") << true;
        QTest::newRow("closed before") << false;
    }
    void aFailedTestLeavesTheConnectionThatWasInForce() {
        QFETCH(bool, wasOpen);
        // The INI holds exactly one bank entry, so any addition from the failed test would show up
        // as Name2.
        writeFile(iniPath(), "[DB_BTZ]\r\nName1=srv:btz1\r\n");
        auto ctx = makeContext(ProgramKind::Testdesk, iniPath());
        const QString bank = m_dbs.path(QStringLiteral("bank.fdb"));
        ctx->DB_BTZ().setDatabaseName(bank);
        if (wasOpen)
            ctx->DB_BTZ().open();
        {
            // The dialog lives in its own block, so the checks after it prove that closing and
            // destroying it keep the old connection.
            TfmViewDBConnect dialog(*ctx);
            // A protocol database typed into the bank dialog is recognised as the wrong kind and
            // reported as information, not as an error.
            const QString prot = m_dbs.path(QStringLiteral("prot.fdb"));
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("DBConnString"));
            edit->setText(prot);

            click(&dialog, "btnTest");
            QCOMPARE(m_messages.shown.size(), 1);
            QCOMPARE(m_messages.last().caption, QStringLiteral("Внимание!"));
            QCOMPARE(m_messages.last().text, QStringLiteral("Попытка подключить БД протоколов.") + kCrLf +
                                                 QStringLiteral("Требуется БД тестовых заданий "));
            QCOMPARE(m_messages.last().icon, MessageService::Icon::Information);
            // The typed name stays in the edit to be corrected; "Выход" leaves it there.
            QCOMPARE(edit->text(), prot);
            click(&dialog, "btnExit");
        }
        QCOMPARE(ctx->DB_BTZ().databaseName(), bank);
        QCOMPARE(ctx->DB_BTZ().isOpen(), wasOpen);
        // The next action goes on with the bank it had.
        QVERIFY(ensureConnected(*ctx, DbKind::Bank));
        QCOMPARE(m_messages.shown.size(), 1);
        // Only a string that passed its test joins the recent list.
        IniFile ini(iniPath());
        QCOMPARE(ini.value(QStringLiteral("DB_BTZ"), QStringLiteral("Name1")), QStringLiteral("srv:btz1"));
        QCOMPARE(ini.value(QStringLiteral("DB_BTZ"), QStringLiteral("Name2")), QString());
    }

    // Only bankcraft appends the access level to the success message. Studydesk and testdesk
    // report the bare notice, even for bank3.fdb.
    void successfulTestReportsAndPutsTheStringOnTopOfTheRecentList_data() {
        QTest::addColumn<ProgramKind>("program");
        QTest::addColumn<DbKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString ok = QStringLiteral("База данных подключена.");
        QTest::newRow("testdesk bank") << ProgramKind::Testdesk << DbKind::Bank << "bank3.fdb" << ok;
        QTest::newRow("bankcraft bank shows the level")
            << ProgramKind::Bankcraft << DbKind::Bank << "bank3.fdb"
            << ok + kCrLf + QStringLiteral("Уровень доступа 3");
        QTest::newRow("bankcraft personnel")
            << ProgramKind::Bankcraft << DbKind::Person << "person.fdb" << ok;
        QTest::newRow("testdesk protocols") << ProgramKind::Testdesk << DbKind::Prot << "prot.fdb" << ok;
        QTest::newRow("studydesk bank") << ProgramKind::Studydesk << DbKind::Bank << "bank.fdb" << ok;
    }
    // Runs one of the rows above. A successful test reports, keeps the connection open and moves
    // the string to the top of the recent list.
    void successfulTestReportsAndPutsTheStringOnTopOfTheRecentList() {
        QFETCH(ProgramKind, program);
        QFETCH(DbKind, kind);
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString path = m_dbs.path(file);
        const QString section = AppContext::iniSection(kind);
        // The tested path is already stored as Name2, between two other entries, and an unrelated
        // section is added to see that it survives the rewrite.
        IniFile before(iniPath());
        before.setValue(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("kept"));
        before.setValue(section, QStringLiteral("Name1"), QStringLiteral("srv:a"));
        before.setValue(section, QStringLiteral("Name2"), path);
        before.setValue(section, QStringLiteral("Name3"), QStringLiteral("srv:b"));
        QVERIFY(before.save());
        auto ctx = makeContext(program, iniPath());
        auto dialog = makeConnectDialog(*ctx, kind);
        dialog->findChild<QLineEdit*>(QStringLiteral("DBConnString"))->setText(path);

        click(dialog.get(), "btnTest");
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(m_messages.last().text, message);
        QCOMPARE(m_messages.last().icon, MessageService::Icon::Information);
        // A successful test leaves the connection open on the tested name.
        QVERIFY(ctx->connection(kind).isOpen());
        QCOMPARE(ctx->connection(kind).databaseName(), path);

        IniFile after(iniPath());
        QStringList recent;
        // Reads four keys; a missing key yields an empty string, as the failed-test case relies on
        // too.
        for (int i = 1; i <= 4; ++i)
            recent << after.value(section, QStringLiteral("Name%1").arg(i));
        // Worked example: before, the list is [srv:a, path, srv:b]; after, it is [path, srv:a,
        // srv:b, ""]. The path moves to the top, its old slot closes up, and it is not listed
        // twice.
        QCOMPARE(recent, (QStringList{path, "srv:a", "srv:b", ""}));
        QCOMPARE(after.value(QStringLiteral("Other"), QStringLiteral("Key")), QStringLiteral("kept"));
    }

    // The INI lies in a folder that does not exist, so saving it fails. The test still expects a
    // single message with only the connect notice.
    void successfulTestWithAnUnwritableIniSaysOnlyThatItConnected() {
        const QString ini = QDir(m_tmp.path()).filePath(QStringLiteral("no-such-folder/program.INI"));
        auto ctx = makeContext(ProgramKind::Testdesk, ini);
        TfmViewDB_ProtConnect dialog(*ctx);
        dialog.findChild<QLineEdit*>(QStringLiteral("DBConnString"))
            ->setText(m_dbs.path(QStringLiteral("prot.fdb")));
        click(&dialog, "btnTest");
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().text, QStringLiteral("База данных подключена."));
        QVERIFY(ctx->DB_Prot().isOpen());
    }

    // ---- library path dialog and the library browser ----

    void libraryDialogRefusesAMissingCatalogue() {
        // Both the index file and its folder must stay as they were after every refusal.
        auto ctx = makeContext(ProgramKind::Testdesk, iniPath());
        const QString before = ctx->LibIndexFile;
        const QString beforeDir = ctx->LibDir;
        TfmViewLibrary dialog(*ctx);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("KatalogString"));
        QVERIFY(edit);
        QCOMPARE(edit->text(), before);
        // Covers a file that does not exist and a path that exists but is a folder; both get the
        // same error.
        for (const QString& missing :
             {QDir(m_tmp.path()).filePath(QStringLiteral("nothing.htm")), m_tmp.path()}) {
            m_messages.clear();
            edit->setText(missing);
            click(&dialog, "btnTest");
            QCOMPARE(m_messages.shown.size(), 1);
            QCOMPARE(m_messages.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(m_messages.last().text, QStringLiteral("Файл оглавления библиотеки не найден"));
            QCOMPARE(m_messages.last().icon, MessageService::Icon::Error);
        }
        QCOMPARE(ctx->LibIndexFile, before);
        QCOMPARE(ctx->LibDir, beforeDir);
        // A refused catalogue never opens the browser window.
        QVERIFY(!ctx->LibViewer);
    }

    // The library dialog opens the browser on a catalogue that exists and stores the catalogue and
    // its folder in the context.
    void libraryDialogOpensTheBrowserAndTakesTheCatalogue() {
        auto ctx = makeContext(ProgramKind::Studydesk, iniPath());
        const QString index = QDir(m_tmp.path()).filePath(QStringLiteral("Lib2/Index.htm"));
        // The index is written in Windows-1251, so finding the word "Оглавление" (table of
        // contents) in the browser also checks the decoding.
        writeFile(index, cp1251::fromUnicode(QStringLiteral("<html><body>Оглавление</body></html>")));
        // The dialog gets an owner widget, and the browser is looked up among that owner's
        // descendants. The owner is declared first, so it outlives both dialogs.
        QWidget owner;
        auto dialog = std::make_unique<TfmViewLibrary>(*ctx, &owner);
        dialog->findChild<QLineEdit*>(QStringLiteral("KatalogString"))->setText(index);
        click(dialog.get(), "btnTest");
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(ctx->LibIndexFile, index);
        // The library folder is derived from the index path: Lib2/Index.htm gives Lib2.
        QCOMPARE(ctx->LibDir, QDir(m_tmp.path()).filePath(QStringLiteral("Lib2")));
        auto* viewer = qobject_cast<TfmViewLib*>(ctx->LibViewer.data());
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->currentFile(), index);
        QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("Оглавление")));

        // The browser outlives the dialog and is reused by the next test.
        dialog.reset();
        QVERIFY(ctx->LibViewer);
        TfmViewLibrary again(*ctx, &owner);
        const QString other = QDir(m_tmp.path()).filePath(QStringLiteral("Lib3/Index.htm"));
        writeFile(other, "<html><body>Second</body></html>");
        again.findChild<QLineEdit*>(QStringLiteral("KatalogString"))->setText(other);
        click(&again, "btnTest");
        // The second accepted catalogue reuses the same browser object and loads the new file into
        // it, so the owner still has exactly one browser.
        QCOMPARE(ctx->LibViewer.data(), viewer);
        QCOMPARE(viewer->currentFile(), other);
        QCOMPARE(owner.findChildren<TfmViewLib*>().size(), 1);
    }

    // The library dialog's browse button starts the file dialog from the folder of the current
    // text and puts the chosen file into the edit.
    void libraryDialogBrowsesFromTheFolderOfTheEdit() {
        auto ctx = makeContext(ProgramKind::Testdesk, iniPath());
        TfmViewLibrary dialog(*ctx);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("KatalogString"));
        edit->setText(QStringLiteral("/srv/lib/Index.htm"));
        // Queues the answer the recording service returns for the next file request.
        m_messages.files.enqueue(QStringLiteral("/srv/other/Main.htm"));
        click(&dialog, "btnOpen");
        QCOMPARE(m_messages.fileDialogs.size(), 1);
        // The recorded request holds the start folder, the filter in name|pattern form and the
        // default extension. The folder is derived from the edit: /srv/lib/Index.htm gives
        // /srv/lib.
        QCOMPARE(
            m_messages.fileDialogs.at(0),
            (QStringList{"/srv/lib", "HTML файлы (*.htm;*.html)|*.htm;*.html|Все файлы (*.*)|*.*", "htm"}));
        QCOMPARE(edit->text(), QStringLiteral("/srv/other/Main.htm"));
        // A cancelled choice leaves the edit alone.
        click(&dialog, "btnOpen");
        QCOMPARE(m_messages.fileDialogs.at(1).at(0), QStringLiteral("/srv/other"));
        QCOMPARE(edit->text(), QStringLiteral("/srv/other/Main.htm"));
    }

    // The three heads cover no charset, an http-equiv charset and an HTML5 meta charset. In every
    // case the body bytes must decode as Windows-1251.
    void libraryPagesReadAsWindows1251_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("no charset") << QByteArray("<html><head><title>T</title></head>");
        QTest::newRow("charset windows-1251") << QByteArray(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
            "</head>");
        QTest::newRow("html5 meta charset")
            << QByteArray("<html><head><meta charset=\"windows-1251\"></head>");
    }
    void libraryPagesReadAsWindows1251() {
        QFETCH(QByteArray, head);
        const QString page = QDir(m_tmp.path()).filePath(QStringLiteral("cp.htm"));
        writeFile(page, head + cp1251::fromUnicode(
                                   QStringLiteral("<body><p>Правила охраны труда</p></body></html>")));
        TfmViewLib viewer;
        viewer.openFile(page);
        // trimmed() drops any whitespace the browser adds around the paragraph text.
        QCOMPARE(viewer.browser()->toPlainText().trimmed(), QStringLiteral("Правила охраны труда"));
    }

    void libraryBrowserScrollsToTheAnchorAndGoesBackAndForward() {
        const QString first = QDir(m_tmp.path()).filePath(QStringLiteral("nav/first.htm"));
        const QString second = QDir(m_tmp.path()).filePath(QStringLiteral("nav/second.htm"));
        QByteArray body = "<html><body><p><a href=\"second.htm\">next</a></p>";
        // Two hundred filler paragraphs make the page taller than the 400×300 window, so jumping
        // to the anchor must move the scroll bar.
        for (int i = 0; i < 200; ++i)
            body += "<p>line</p>";
        body += "<p><a name=\"end\"></a>END</p></body></html>";
        writeFile(first, body);
        writeFile(second, "<html><body>SECOND</body></html>");

        TfmViewLib viewer;
        viewer.resize(400, 300);
        viewer.show();
        // Waiting for exposure gives the viewer a real size; before that, scroll positions mean
        // nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        auto* back = viewer.findChild<QToolButton*>(QStringLiteral("sbtBack"));
        auto* forward = viewer.findChild<QToolButton*>(QStringLiteral("sbtForward"));
        QVERIFY(back && forward);

        viewer.openFile(first);
        QCOMPARE(viewer.browser()->verticalScrollBar()->value(), 0);
        viewer.openFile(first, QStringLiteral("end"));
        // QTRY_VERIFY keeps processing events until the scroll happens, since it may not be
        // immediate.
        QTRY_VERIFY(viewer.browser()->verticalScrollBar()->value() > 0);
        QCOMPARE(viewer.browser()->source().fragment(), QStringLiteral("end"));

        viewer.openFile(second);
        QCOMPARE(viewer.browser()->toPlainText().trimmed(), QStringLiteral("SECOND"));
        // After two pages, back is possible and forward is not. One step back enables forward; one
        // step forward disables it again.
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());
        back->click();
        QCOMPARE(viewer.currentFile(), first);
        QVERIFY(forward->isEnabled());
        forward->click();
        QCOMPARE(viewer.currentFile(), second);
        QVERIFY(!forward->isEnabled());
    }

    // ---- picture path dialog and the picture viewer ----

    void pictureDialogShowsThePictureAndRecordsItsPath() {
        // The picture name has a space and Cyrillic letters. The 2000×1000 size is larger than the
        // viewer window in both directions.
        const QString picture = QDir(m_tmp.path()).filePath(QStringLiteral("pict/Рис 1.png"));
        QDir().mkpath(QFileInfo(picture).absolutePath());
        QImage image(2000, 1000, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        // The INI already holds a bank entry, which must survive when the picture path is added.
        writeFile(iniPath(), "[DB_BTZ]\r\nName1=srv:btz1\r\n");
        auto ctx = makeContext(ProgramKind::Testdesk, iniPath());
        TfmViewPicture dialog(*ctx);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Путь к рисункам"));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("PictureString"));
        QVERIFY(edit);
        QCOMPARE(edit->text(), QString());
        edit->setText(picture);
        click(&dialog, "btnTest");

        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(ctx->PictureFile, picture);
        QCOMPARE(ctx->PictureDir, QFileInfo(picture).absolutePath());
        IniFile ini(iniPath());
        QCOMPARE(ini.value(QStringLiteral("Picture"), QStringLiteral("Path")), picture);
        QCOMPARE(ini.value(QStringLiteral("DB_BTZ"), QStringLiteral("Name1")), QStringLiteral("srv:btz1"));

        // Taking the viewer into a unique_ptr deletes its window when the test ends.
        std::unique_ptr<TfmViewPict> viewer(qobject_cast<TfmViewPict*>(ctx->PictViewer.data()));
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // Worked example: 2000×1000 scaled into 870×640 keeps the 2:1 ratio and becomes 870×435.
        // The check allows one pixel of rounding.
        QCOMPARE(viewer->size(), QSize(870, 640));
        QVERIFY(viewer->hasPicture());
        // A picture larger than the window is scaled down into it.
        const QPixmap shown = viewer->findChild<QLabel*>(QStringLiteral("imPict"))->pixmap();
        QVERIFY(!shown.isNull());
        QVERIFY(shown.width() <= 870 && shown.height() <= 640);
        QVERIFY(qAbs(shown.width() - 2 * shown.height()) <= 1);
    }

    // An INI that cannot be written is reported as an error, yet the new picture path and folder
    // are still kept in the context.
    void pictureDialogReportsAnUnwritableIniAndKeepsTheValues() {
        const QString picture = QDir(m_tmp.path()).filePath(QStringLiteral("pict/small.png"));
        QDir().mkpath(QFileInfo(picture).absolutePath());
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(picture));
        // The tests run as root, whom file modes do not stop: an INI in a missing folder cannot be written.
        const QString ini = QDir(m_tmp.path()).filePath(QStringLiteral("no-such-folder/program.INI"));
        auto ctx = makeContext(ProgramKind::Testdesk, ini);
        TfmViewPicture dialog(*ctx);
        dialog.findChild<QLineEdit*>(QStringLiteral("PictureString"))->setText(picture);
        click(&dialog, "btnTest");

        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().caption, QStringLiteral("Внимание!"));
        // The message says the settings could not be written to the INI file and that the disk may
        // be write-protected.
        QCOMPARE(m_messages.last().text,
                 QStringLiteral("Невозможно записать параметры настройки в INI файл.") + kCrLf +
                     QStringLiteral("Возможно диск защищен от записи."));
        QCOMPARE(m_messages.last().icon, MessageService::Icon::Error);
        QCOMPARE(ctx->PictureFile, picture);
        QCOMPARE(ctx->PictureDir, QFileInfo(picture).absolutePath());
        // Deletes the viewer the dialog opened, so its window does not outlive the test.
        delete ctx->PictViewer.data();
    }

    // The picture dialog starts from the context's current file; a missing file is refused, and
    // browsing starts from the edit's folder.
    void pictureDialogRefusesAMissingFile() {
        auto ctx = makeContext(ProgramKind::Testdesk, iniPath());
        ctx->PictureFile = QStringLiteral("/old/pict.jpg");
        ctx->PictureDir = QStringLiteral("/old");
        TfmViewPicture dialog(*ctx);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("PictureString"));
        // The edit starts with the context's current picture file.
        QCOMPARE(edit->text(), QStringLiteral("/old/pict.jpg"));
        edit->setText(QDir(m_tmp.path()).filePath(QStringLiteral("none.jpg")));
        click(&dialog, "btnTest");
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_messages.last().text, QStringLiteral("Файл рисунка не найден"));
        QCOMPARE(m_messages.last().icon, MessageService::Icon::Error);
        QCOMPARE(ctx->PictureFile, QStringLiteral("/old/pict.jpg"));
        QCOMPARE(ctx->PictureDir, QStringLiteral("/old"));
        // A refused file writes no INI; init removed the file, so its absence is proof.
        QVERIFY(!QFile::exists(iniPath()));
        QVERIFY(!ctx->PictViewer);

        m_messages.files.enqueue(QStringLiteral("/new/p.gif"));
        click(&dialog, "btnOpen");
        // The start folder is the temporary directory, the folder of the missing file typed above.
        // The default extension is jpg.
        QCOMPARE(m_messages.fileDialogs.at(0),
                 (QStringList{m_tmp.path(),
                              "Файлы (*.jpg;*.jpeg)|*.jpg;*.jpeg|Файлы (*.gif)|*.gif|Файлы (*.png)|*.png|Все "
                              "файлы (*.*)|*.*",
                              "jpg"}));
        QCOMPARE(edit->text(), QStringLiteral("/new/p.gif"));
    }

    // A file that is not an image makes openFile return false. The label then holds a message with
    // the native path instead of a pixmap.
    void pictureViewerSaysSoWhenAFileCannotBeRead() {
        const QString broken = QDir(m_tmp.path()).filePath(QStringLiteral("broken.jpg"));
        writeFile(broken, "this is not a picture");
        TfmViewPict viewer;
        QVERIFY(!viewer.openFile(broken));
        QVERIFY(!viewer.hasPicture());
        auto* label = viewer.findChild<QLabel*>(QStringLiteral("imPict"));
        QVERIFY(label->pixmap().isNull());
        QVERIFY(label->text().startsWith(QStringLiteral("Не удалось показать рисунок\n")));
        QVERIFY(label->text().contains(QDir::toNativeSeparators(broken)));

        // A readable picture afterwards replaces the message.
        const QString good = QDir(m_tmp.path()).filePath(QStringLiteral("good.png"));
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(good));
        QVERIFY(viewer.openFile(good));
        QVERIFY(!label->pixmap().isNull());
        // Loading a readable picture clears the earlier message text.
        QCOMPARE(label->text(), QString());
    }

    // ---- the real message service ----

    void fileFiltersBecomeQtNameFilters_data() {
        // Rows give a filter in name|pattern pairs and the Qt name filters it must become.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Semicolons between patterns become spaces, and *.* becomes *.
        QTest::newRow("library") << "HTML файлы (*.htm;*.html)|*.htm;*.html|Все файлы (*.*)|*.*"
                                 << QStringList{"HTML файлы (*.htm *.html)", "Все файлы (*)"};
        QTest::newRow("pictures")
            << "Файлы (*.jpg;*.jpeg)|*.jpg;*.jpeg|Файлы (*.gif)|*.gif|Файлы (*.png)|*.png|Все файлы (*.*)|*.*"
            << QStringList{"Файлы (*.jpg *.jpeg)", "Файлы (*.gif)", "Файлы (*.png)", "Все файлы (*)"};
        // A name with no pattern of its own gets the pair's pattern appended in parentheses.
        QTest::newRow("name without pattern") << "Текст|*.txt" << QStringList{"Текст (*.txt)"};
        // Worked example: "База (*.gdb)|*.gdb;*.fdb" becomes "База (*.gdb *.fdb)". The name's own
        // parenthesised pattern is replaced by the pair's pattern.
        QTest::newRow("name pattern differs from the pair's")
            << "База (*.gdb)|*.gdb;*.fdb" << QStringList{"База (*.gdb *.fdb)"};
        // An empty filter yields no name filters at all.
        QTest::newRow("empty") << "" << QStringList{};
    }
    void fileFiltersBecomeQtNameFilters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(qtNameFilters(filter), expected);
    }

    void messageServiceShowsBoxesWithCaptionTextAndIcon_data() {
        // Icons are carried as ints, so neither enum needs a metatype declaration.
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("boxIcon");
        QTest::newRow("information") << int(MessageService::Icon::Information)
                                     << int(QMessageBox::Information);
        QTest::newRow("warning") << int(MessageService::Icon::Warning) << int(QMessageBox::Warning);
        // The service's Error icon maps to QMessageBox::Critical.
        QTest::newRow("error") << int(MessageService::Icon::Error) << int(QMessageBox::Critical);
    }
    void messageServiceShowsBoxesWithCaptionTextAndIcon() {
        QFETCH(int, icon);
        QFETCH(int, boxIcon);
        QtMessageService service;
        QString caption, text;
        int seenIcon = -1;
        QList<QMessageBox::StandardButton> buttons;
        // The inspector records the box's title, text, icon and buttons, then accepts it so that
        // show() returns.
        onNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            seenIcon = box->icon();
            for (QAbstractButton* b : box->buttons())
                buttons << box->standardButton(b);
            box->accept();
        });
        service.show(QStringLiteral("Ошибка"), QStringLiteral("Строка 1\r\nСтрока 2"),
                     MessageService::Icon(icon));
        QCOMPARE(caption, QStringLiteral("Ошибка"));
        // The text must arrive unchanged, including its Windows line break.
        QCOMPARE(text, QStringLiteral("Строка 1\r\nСтрока 2"));
        QCOMPARE(seenIcon, boxIcon);
        // An informational box offers only the Ok button.
        QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    }

    void messageServiceAsksYesOrNo_data() {
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }
    // ask() returns true only when Yes is pressed, and its box always uses the question icon.
    void messageServiceAsksYesOrNo() {
        QFETCH(int, press);
        QFETCH(bool, expected);
        QtMessageService service;
        int seenIcon = -1;
        onNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return;
            seenIcon = box->icon();
            // Clicking the chosen standard button ends the box's loop with that answer.
            box->button(QMessageBox::StandardButton(press))->click();
        });
        QCOMPARE(service.ask(QStringLiteral("Внимание!"), QStringLiteral("Удалить \"X\"?")), expected);
        QCOMPARE(seenIcon, int(QMessageBox::Question));
    }

    // The real service's file dialog: converted filters, default suffix, start folder and a mode
    // that accepts only existing files.
    void messageServiceOpensExistingFilesOnly() {
        const QString dir = QDir(m_tmp.path()).filePath(QStringLiteral("open"));
        const QString file = QDir(dir).filePath(QStringLiteral("Index.htm"));
        writeFile(file, "<html></html>");
        QtMessageService service;
        QStringList filters;
        QString suffix, startDir;
        int mode = -1;
        onNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return;
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            startDir = dialog->directory().absolutePath();
            mode = dialog->fileMode();
            dialog->selectFile(file);
            // accept is called by name through the meta-object, because QFileDialog declares its
            // override protected.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QString chosen = service.openFile(
            nullptr, dir, QStringLiteral("HTML файлы (*.htm;*.html)|*.htm;*.html"), QStringLiteral("htm"));
        QCOMPARE(filters, QStringList{"HTML файлы (*.htm *.html)"});
        QCOMPARE(suffix, QStringLiteral("htm"));
        QCOMPARE(startDir, QDir(dir).absolutePath());
        QCOMPARE(mode, int(QFileDialog::ExistingFile));
        QCOMPARE(chosen, file);
    }
};

// QTEST_MAIN creates the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
