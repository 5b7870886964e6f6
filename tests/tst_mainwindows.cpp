// The three main windows: their controls and menus, the connection checks before each action, the
// library button, the settings entries, the about box and the close handler; against real database
// files and the recording message service.
#include "AppContext.h"
#include "ProgramInfo.h"
#include "RecordingMessages.h"
#include "Statement.h"
#include "SystemInfo.h"
#include "TestDatabases.h"
#include "TfmAbout.h"
#include "TfmViewLib.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/TfmMain.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/TfmMain.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmMain.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

// Lets ProgramKind serve as a column type in the data tables and in QFETCH.
Q_DECLARE_METATYPE(ProgramKind)

namespace {

// The banner and the warning texts join their lines with CR LF, so the expected strings are built
// with the same pair.
const QString kCrLf = QStringLiteral("\r\n");

// A program as main() puts it together, with the recording message service and a TMP of its own.
struct Program {
    // The context gets the start folder, this object's temporary folder as TMP, and an INI file
    // path in that folder that does not exist yet. Messages go to the recording service instead of
    // the screen.
    Program(ProgramKind kind, const QString& startDir) {
        ctx = std::make_unique<AppContext>(kind, startDir, tmp.path(),
                                           QDir(tmp.path()).filePath("program.INI"), &messages);
        switch (kind) {
        case ProgramKind::Testdesk:
            dm = std::make_unique<testdesk::Tdm>(*ctx);
            window = std::make_unique<testdesk::TfmMain>(*ctx, *dm);
            // The windows the main window opens are noted and closed at once instead of shown.
            testdesk()->setModalRunner([this](QDialog& dialog) {
                // The dialog's objectName is recorded, so tests can compare the list of windows
                // opened against the expected class name.
                opened << dialog.objectName();
                // Returning Rejected makes the main window carry on as if the user had cancelled
                // the dialog.
                return int(QDialog::Rejected);
            });
            break;
        case ProgramKind::Bankcraft:
            bankDm = std::make_unique<bankcraft::Tdm>(*ctx);
            window = std::make_unique<bankcraft::TfmMain>(*ctx, *bankDm);
            break;
        case ProgramKind::Studydesk:
            studyDm = std::make_unique<studydesk::Tdm>(*ctx);
            window = std::make_unique<studydesk::TfmMain>(*ctx, *studyDm);
            // The studydesk window gets the same runner, so its learning and card-study dialogs
            // are noted and never shown.
            qobject_cast<studydesk::TfmMain*>(window.get())->setModalRunner([this](QDialog& dialog) {
                opened << dialog.objectName();
                return int(QDialog::Rejected);
            });
            break;
        }
    }
    // The window is destroyed before the objects it was constructed from.
    ~Program() {
        window.reset();
        bankDm.reset();
        ctx.reset();
    }
    // Returns null for the other program kinds, because the qobject_cast fails.
    testdesk::TfmMain* testdesk() const { return qobject_cast<testdesk::TfmMain*>(window.get()); }

    // Declared first, so it is destroyed last. The temporary folder therefore outlives the context
    // that was given its path.
    QTemporaryDir tmp;
    // Declared before ctx, so the service whose address the context holds lives at least as long
    // as the context.
    RecordingMessages messages;
    // Names of the dialogs the modal runner closed, in the order they were opened.
    QStringList opened;
    std::unique_ptr<AppContext> ctx;
    // Only one of the three data modules is created for each program kind. The other two stay
    // null.
    std::unique_ptr<testdesk::Tdm> dm;
    std::unique_ptr<studydesk::Tdm> studyDm;
    std::unique_ptr<bankcraft::Tdm> bankDm;
    std::unique_ptr<TfmMainBase> window;
};

// Presses a button or chooses a menu entry by its name.
bool activate(QWidget* window, const QString& name) {
    if (auto* button = window->findChild<QAbstractButton*>(name)) {
        button->click();
        return true;
    }
    if (auto* action = window->findChild<QAction*>(name)) {
        action->trigger();
        return true;
    }
    return false;
}

// Runs `inspect` on the modal dialog that the next event loop shows, then closes it.
void onNextModal(std::function<void(QWidget*)> inspect) {
    // A zero timeout fires only once an event loop runs. Here that loop is the one the modal
    // dialog's exec starts, so the timer must be set before the action that opens the dialog. If
    // no dialog is open, inspect receives null.
    QTimer::singleShot(0, [inspect] {
        QWidget* w = QApplication::activeModalWidget();
        inspect(w);
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    });
}

// Each top menu becomes "Title: name=text [shortcut] (hidden); ...". A separator has neither
// objectName nor text, so it shows up as "=", as in the bankcraft administration menu.
QStringList menuLayout(const QMainWindow& window) {
    QStringList out;
    for (QAction* top : window.menuBar()->actions()) {
        QStringList items;
        for (const QAction* a : top->menu()->actions()) {
            QString item = a->objectName() + u'=' + a->text();
            if (!a->shortcut().isEmpty())
                item += QStringLiteral(" [") + a->shortcut().toString() + u']';
            if (!a->isVisible())
                item += QStringLiteral(" (hidden)");
            items << item;
        }
        out << top->text() + QStringLiteral(": ") + items.join(QStringLiteral("; "));
    }
    return out;
}

// The buttons are sorted by their y position, so the list follows the order on screen, top to
// bottom, whatever order they were created in. This needs a laid-out window.
QStringList buttonColumn(const QMainWindow& window) {
    QList<QPushButton*> buttons = window.centralWidget()->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    QStringList out;
    for (const QPushButton* b : buttons)
        out << b->objectName() + u'=' + b->text();
    return out;
}

// Rewrites the VersionDB parameter in SYS and commits it, so a connection opened later reads the
// new version.
void setVersion(db::Connection& conn, const QString& version) {
    db::exec(conn.defaultTransaction(),
             QStringLiteral("update SYS set Content = :Content where Param = 'VersionDB'"),
             {{"Content", version}});
    conn.defaultTransaction().commit();
}

// The signal signatures in the order the spies are created. Spy i is compared against entry i.
const char* const kTestdeskSignals[] = {"compositionRequested()", "savedTestsRequested()",
                                        "cardSetsRequested()",    "protocolsRequested()",
                                        "personnelRequested()",   "testTypesRequested()",
                                        "dueListRequested()"};

} // namespace

class TstMainWindows : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    // The start folder handed to every Program. It stays empty, so the library index file never
    // exists there.
    QTemporaryDir m_start;
    // Stays open for the whole run, so the version can be changed beneath another program's open
    // connection.
    std::unique_ptr<db::Connection> m_changing;

    // An empty name stays empty instead of becoming the test folder itself.
    QString dbPath(const QString& file) const { return file.isEmpty() ? QString() : m_dbs.path(file); }

  private slots:
    // The databases are made once for all tests and closed, so each program opens them itself.
    // bank-v1 carries version 1.0, which the checks refuse.
    void initTestCase() {
        QVERIFY(m_start.isValid());
        m_dbs.createBank(QStringLiteral("bank.fdb"))->close();
        m_dbs.createPerson(QStringLiteral("person.fdb"))->close();
        m_dbs.createProt(QStringLiteral("prot.fdb"))->close();
        auto old = m_dbs.createBank(QStringLiteral("bank-v1.fdb"));
        setVersion(*old, QStringLiteral("1.0"));
        old->close();
        m_changing = m_dbs.createBank(QStringLiteral("bank-changing.fdb"));
    }

    // ---- controls and menus ----

    void windowsHaveTheirCaptionBannerButtonsAndMenus_data() {
        QTest::addColumn<ProgramKind>("program");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("menus");
        // Expected menu strings follow the format of menuLayout, for example the file menu with
        // its F10 shortcut.
        const QString file = QStringLiteral("Файл: nExit=Выход [F10]");
        const QString help = QStringLiteral("?: nAbout=О программе");
        const QString fullSettings = QStringLiteral(
            "Настройки: nDbBtz=БД тестовых заданий; nDbPers=БД сотрудников; nDbProt=БД протоколов; "
            "nLibPath=Библиотека; nPictPath=Рисунки (hidden)");
        QTest::newRow("testdesk") << ProgramKind::Testdesk << "ЗЕЛВ-Тестирование"
                                  << "Модуль тестирования" << QStringList{"bMakeTest=Тестирование",
                                                                          "bSelectTest=Выбрать тест",
                                                                          "bSelectQCardSet=Выбрать билет",
                                                                          "bProt=Протоколы",
                                                                          "bLib=Библиотека",
                                                                          "bExit=Выход"}
                                  << QStringList{file,
                                                 "Справочники: nPers=Сотрудники; nTestType=Типы тестирования; "
                                                 "nDueList=Сроки проверки знаний",
                                                 "Протоколы: nUnrecorded=Незаписанные протоколы",
                                                 fullSettings, help};
        QTest::newRow("bankcraft")
            << ProgramKind::Bankcraft << "ЗЕЛВ-Конструктор"
            << "Модуль конструктора"
            << QStringList{"bLists=Справочники", "bProgEdit=Правка программ", "bProgCopy=Копирование программ",
                           "bDoc=Перенос документов", "bProt=Протоколы", "bExit=Выход"}
            << QStringList{file,
                           "Настройки: nDbBtz=БД тестовых заданий; N18=Уровень доступа к БД; nDbPers=БД "
                           "сотрудников; nDbProt=БД протоколов; nLibPath=Библиотека; nPictPath=Рисунки (hidden)",
                           "Администрирование: N15=Обновление БД; N16=Экспорт БД; nSetDBLevel=Уровень доступа к БД; "
                           "=; nQuestStat=Статистика вопросов",
                           help};
        QTest::newRow("studydesk")
            << ProgramKind::Studydesk << "ЗЕЛВ-Обучение"
            << "Модуль обучения"
            << QStringList{"bLearn=Обучение", "BitBtn1=Изучение билетов", "bLib=Библиотека", "bExit=Выход"}
            << QStringList{
                   file,
                   "Настройки: nDbBtz=БД тестовых заданий; nLibPath=Библиотека; nPictPath=Рисунки (hidden); "
                   "nParams=Параметры (hidden)",
                   help};
    }
    void windowsHaveTheirCaptionBannerButtonsAndMenus() {
        QFETCH(ProgramKind, program);
        QFETCH(QString, caption);
        QFETCH(QString, module);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, menus);
        Program p(program, m_start.path());
        p.window->show();
        // The window has to be shown and exposed before its buttons have positions, and
        // buttonColumn orders the buttons by those positions.
        QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));

        QCOMPARE(p.window->windowTitle(), caption);
        QCOMPARE(p.window->minimumSize(), QSize(800, 565));
        auto* title = p.window->findChild<QLabel*>(QStringLiteral("lbTitle"));
        QVERIFY(title);
        // Two lines joined by CR LF, with the module name in parentheses at the end of the second
        // line.
        QCOMPARE(title->text(),
                 QStringLiteral(
                     "Программный комплекс для автоматизированного обучения и проверки знаний персонала") +
                     kCrLf + QStringLiteral("\"ЗЕЛВ-ТРЕЛОН\" (") + module + u')');
        QCOMPARE(buttonColumn(*p.window), buttons);
        QCOMPARE(menuLayout(*p.window), menus);
        // Nothing is opened at start.
        for (DbKind kind : {DbKind::Bank, DbKind::Person, DbKind::Prot})
            QVERIFY(!p.ctx->connection(kind).isOpen());
        QVERIFY(p.messages.shown.isEmpty());
    }

    // ---- testdesk actions and their connection checks ----

    void testdeskActionsCheckTheirConnectionsFirst_data() {
        // Columns: the control pressed, the files set as the bank and protocol databases, the
        // signal expected (empty when the check refuses), the warning text, and whether each
        // connection is open afterwards.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("prot");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("bankOpen");
        QTest::addColumn<bool>("protOpen");
        // The testdesk warnings end with a space after the required database's name. The studydesk
        // warning has no trailing space.
        const QString personAsBank = QStringLiteral("Попытка подключить БД сотрудников.") + kCrLf +
                                     QStringLiteral("Требуется БД тестовых заданий ");
        const QString bankAsProt = QStringLiteral("Попытка подключить БД тестовых заданий.") + kCrLf +
                                   QStringLiteral("Требуется БД протоколов ");
        QTest::newRow("Тестирование") << "bMakeTest"
                                      << "bank.fdb"
                                      << "prot.fdb"
                                      << "compositionRequested()"
                                      << "" << true << true;
        QTest::newRow("Тестирование, wrong bank") << "bMakeTest"
                                                  << "person.fdb"
                                                  << "prot.fdb"
                                                  << "" << personAsBank << false << false;
        // The bank passes and stays open. The bank file given as the protocol database is refused,
        // so no signal fires and the protocol connection stays closed.
        QTest::newRow("Тестирование, wrong protocols") << "bMakeTest"
                                                       << "bank.fdb"
                                                       << "bank.fdb"
                                                       << "" << bankAsProt << true << false;
        // Choosing a saved test checks only the bank. The wrong file set as the protocol database
        // stays closed and raises no warning.
        QTest::newRow("Выбрать тест") << "bSelectTest"
                                      << "bank.fdb"
                                      << "bank.fdb"
                                      << "savedTestsRequested()"
                                      << "" << true << false;
        QTest::newRow("Выбрать тест, wrong bank") << "bSelectTest"
                                                  << "person.fdb"
                                                  << "prot.fdb"
                                                  << "" << personAsBank << false << false;
        // A card test reads the bank and ends in a protocol: both are checked, as for "Тестирование".
        QTest::newRow("Выбрать билет") << "bSelectQCardSet"
                                       << "bank.fdb"
                                       << "prot.fdb"
                                       << "cardSetsRequested()"
                                       << "" << true << true;
        QTest::newRow("Выбрать билет, wrong bank") << "bSelectQCardSet"
                                                   << "person.fdb"
                                                   << "prot.fdb"
                                                   << "" << personAsBank << false << false;
        QTest::newRow("Выбрать билет, wrong protocols") << "bSelectQCardSet"
                                                        << "bank.fdb"
                                                        << "bank.fdb"
                                                        << "" << bankAsProt << true << false;
        // The protocol database is opened without a check by the list itself.
        QTest::newRow("Протоколы checks the bank only") << "bProt"
                                                        << "bank.fdb"
                                                        << "prot.fdb"
                                                        << "protocolsRequested()"
                                                        << "" << true << true;
        QTest::newRow("Протоколы, wrong bank") << "bProt"
                                               << "person.fdb"
                                               << "prot.fdb"
                                               << "" << personAsBank << false << false;
        QTest::newRow("Сотрудники") << "nPers"
                                    << "bank.fdb"
                                    << "prot.fdb"
                                    << "personnelRequested()"
                                    << "" << true << false;
        QTest::newRow("Сотрудники, wrong bank") << "nPers"
                                                << "person.fdb"
                                                << "prot.fdb"
                                                << "" << personAsBank << false << false;
        QTest::newRow("Типы тестирования") << "nTestType"
                                           << "bank.fdb"
                                           << "prot.fdb"
                                           << "testTypesRequested()"
                                           << "" << true << false;
        QTest::newRow("Типы тестирования, wrong bank") << "nTestType"
                                                       << "person.fdb"
                                                       << "prot.fdb"
                                                       << "" << personAsBank << false << false;
        // The due list reads the protocols alone.
        QTest::newRow("Сроки проверки знаний need no bank") << "nDueList"
                                                            << "person.fdb"
                                                            << "prot.fdb"
                                                            << "dueListRequested()"
                                                            << "" << false << true;
        QTest::newRow("Сроки проверки знаний, wrong protocols") << "nDueList"
                                                                << "bank.fdb"
                                                                << "bank.fdb"
                                                                << "" << bankAsProt << false << false;
    }
    void testdeskActionsCheckTheirConnectionsFirst() {
        QFETCH(QString, control);
        QFETCH(QString, bank);
        QFETCH(QString, prot);
        QFETCH(QString, signal);
        QFETCH(QString, message);
        QFETCH(bool, bankOpen);
        QFETCH(bool, protOpen);
        Program p(ProgramKind::Testdesk, m_start.path());
        p.ctx->DB_BTZ().setDatabaseName(dbPath(bank));
        p.ctx->DB_Prot().setDatabaseName(dbPath(prot));
        p.ctx->DB_Person().setDatabaseName(dbPath(QStringLiteral("person.fdb")));
        // The codes are preset to non-zero values, so the test can see which of them each action
        // resets to zero.
        testdesk::TestContext& tc = p.dm->testContext();
        tc.ProgCode = 7;
        tc.TestCode = 3;
        tc.PersCode = 5;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const char* s : kTestdeskSignals)
            spies.push_back(std::make_unique<QSignalSpy>(p.window.get(), QByteArray("2") + s));

        QVERIFY(activate(p.window.get(), control));

        // Exactly the expected signal fires once, and every other signal fires zero times.
        for (size_t i = 0; i < spies.size(); ++i)
            QCOMPARE(spies[i]->count(), signal == QLatin1String(kTestdeskSignals[i]) ? 1 : 0);
        if (message.isEmpty()) {
            QVERIFY(p.messages.shown.isEmpty());
        } else {
            QCOMPARE(p.messages.shown.size(), 1);
            QCOMPARE(p.messages.last().caption, QStringLiteral("Внимание!"));
            QCOMPARE(p.messages.last().text, message);
        }
        QCOMPARE(p.ctx->DB_BTZ().isOpen(), bankOpen);
        QCOMPARE(p.ctx->DB_Prot().isOpen(), protOpen);
        // A refused check leaves the database name as it was set.
        QCOMPARE(p.ctx->DB_BTZ().databaseName(), dbPath(bank));
        // The testing types and the personnel directory open after their check, and only then.
        const QString window = signal == QLatin1String("personnelRequested()")   ? QStringLiteral("TfmPersList")
                               : signal == QLatin1String("testTypesRequested()") ? QStringLiteral("TfmTestType")
                               : signal == QLatin1String("protocolsRequested()") ? QStringLiteral("TfmProtList")
                               : signal == QLatin1String("dueListRequested()")   ? QStringLiteral("TfmDueList")
                               : signal == QLatin1String("compositionRequested()") ? QStringLiteral("TfmLessons")
                               : signal == QLatin1String("savedTestsRequested()")  ? QStringLiteral("TfmTaskList")
                               : signal == QLatin1String("cardSetsRequested()")    ? QStringLiteral("TfmQCardSet")
                                                                                 : QString();
        QCOMPARE(p.opened, window.isEmpty() ? QStringList() : QStringList{window});
        // Only a composition that goes ahead starts from an empty programme; type and employee stay,
        // except for a card test, which starts from a fresh choice of both.
        const bool card = signal == QLatin1String("cardSetsRequested()");
        QCOMPARE(tc.ProgCode, signal == QLatin1String("compositionRequested()") ? 0 : 7);
        QCOMPARE(tc.TestCode, card ? 0 : 3);
        QCOMPARE(tc.PersCode, card ? 0 : 5);
        // The card window closes the list of card sets it showed.
        QVERIFY(!p.dm->dstQCardSet().isOpen());
    }

    void openConnectionIsUsedWithoutANewCheck() {
        Program p(ProgramKind::Testdesk, m_start.path());
        // This file is also open through m_changing, so two connections share it during the test.
        p.ctx->DB_BTZ().setDatabaseName(m_dbs.path(QStringLiteral("bank-changing.fdb")));
        p.ctx->DB_Person().setDatabaseName(m_dbs.path(QStringLiteral("person.fdb")));
        QSignalSpy saved(p.testdesk(), &testdesk::TfmMain::savedTestsRequested);
        QVERIFY(activate(p.window.get(), QStringLiteral("bSelectTest")));
        QCOMPARE(saved.count(), 1);

        // The database changes under the open connection: the next actions do not look again.
        setVersion(*m_changing, QStringLiteral("9.9"));
        QVERIFY(activate(p.window.get(), QStringLiteral("bSelectTest")));
        // This emits personnelRequested, not savedTestsRequested, so the saved count below comes
        // from the two presses of bSelectTest only.
        QVERIFY(activate(p.window.get(), QStringLiteral("nPers")));
        QCOMPARE(saved.count(), 2);
        QVERIFY(p.messages.shown.isEmpty());

        // Once closed, the same action checks again and is refused.
        p.ctx->DB_BTZ().close();
        QVERIFY(activate(p.window.get(), QStringLiteral("bSelectTest")));
        QCOMPARE(saved.count(), 2);
        QCOMPARE(p.messages.shown.size(), 1);
        // The refusal reports the version found, 9.9, against the required one, 2.2_DEMO, on two
        // lines.
        QCOMPARE(p.messages.last().text, QStringLiteral("Версия базы данных тестовых заданий = 9.9") + kCrLf +
                                             QStringLiteral("Требуется база данных версии 2.2_DEMO"));
        // Puts back the version the check requires, so the file ends as it started.
        setVersion(*m_changing, QStringLiteral("2.2_DEMO"));
    }

    void repeatedTestingStartsEachTimeFromAnEmptyProgramme() {
        Program p(ProgramKind::Testdesk, m_start.path());
        p.ctx->DB_BTZ().setDatabaseName(dbPath(QStringLiteral("bank.fdb")));
        p.ctx->DB_Prot().setDatabaseName(dbPath(QStringLiteral("prot.fdb")));
        QSignalSpy composition(p.testdesk(), &testdesk::TfmMain::compositionRequested);
        testdesk::TestContext& tc = p.dm->testContext();
        for (int round = 1; round <= 2; ++round) {
            // Each round presets a different programme (41, then 42). Each press must clear it
            // back to 0 and emit the signal once more.
            tc.ProgCode = 40 + round;
            tc.ProgName = QStringLiteral("Программа");
            QVERIFY(activate(p.window.get(), QStringLiteral("bMakeTest")));
            QCOMPARE(composition.count(), round);
            QCOMPARE(tc.ProgCode, 0);
        }
        QVERIFY(p.messages.shown.isEmpty());
    }

    // ---- studydesk actions ----

    void studydeskLearningChecksTheQuestionBank_data() {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("message");
        QTest::newRow("good bank") << "bank.fdb"
                                   << "";
        QTest::newRow("personnel database") << "person.fdb"
                                            << QStringLiteral("Попытка подключить БД сотрудников.") + kCrLf +
                                                   QStringLiteral("Требуется БД тестовых заданий");
        QTest::newRow("protocol database") << "prot.fdb"
                                           << QStringLiteral("Попытка подключить БД протоколов.") + kCrLf +
                                                  QStringLiteral("Требуется БД тестовых заданий");
        QTest::newRow("old version") << "bank-v1.fdb"
                                     << QStringLiteral("Версия базы данных = 1.0") + kCrLf +
                                            QStringLiteral("Требуется база данных версии 2.2_DEMO");
    }
    void studydeskLearningChecksTheQuestionBank() {
        QFETCH(QString, bank);
        QFETCH(QString, message);
        Program p(ProgramKind::Studydesk, m_start.path());
        p.ctx->DB_BTZ().setDatabaseName(dbPath(bank));
        auto* window = qobject_cast<studydesk::TfmMain*>(p.window.get());
        QSignalSpy learn(window, &studydesk::TfmMain::learnRequested);
        QSignalSpy cards(window, &studydesk::TfmMain::cardStudyRequested);
        QVERIFY(activate(window, QStringLiteral("bLearn")));
        // Learning goes ahead only when the bank passes its check. On refusal the bank stays
        // closed and the program selection dialog is not opened.
        QCOMPARE(learn.count(), message.isEmpty() ? 1 : 0);
        QCOMPARE(p.opened, message.isEmpty() ? QStringList{"TfmSelProg"} : QStringList());
        QCOMPARE(p.ctx->DB_BTZ().isOpen(), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(p.messages.shown.isEmpty());
        } else {
            QCOMPARE(p.messages.shown.size(), 1);
            QCOMPARE(p.messages.last().caption, QStringLiteral("Внимание!"));
            QCOMPARE(p.messages.last().text, message);
            // The refusal is shown with the Information icon, unlike the library's missing-index
            // message, which uses the Error icon.
            QCOMPARE(p.messages.last().icon, MessageService::Icon::Information);
        }
        // Card study asks for its list whatever the bank: the list connects by itself, and a database
        // that has no card sets says so in the server's words.
        p.messages.clear();
        p.opened.clear();
        QVERIFY(activate(window, QStringLiteral("BitBtn1")));
        QCOMPARE(cards.count(), 1);
        QCOMPARE(learn.count(), message.isEmpty() ? 1 : 0);
        // Only the bank files, bank.fdb and bank-v1.fdb, have card sets. The card list opens even
        // for bank-v1, whose version the learning check refused.
        const bool hasCards = bank.startsWith(QLatin1String("bank"));
        QCOMPARE(p.opened, hasCards ? QStringList{"TfmQCardSet"} : QStringList());
        QCOMPARE(p.messages.shown.size(), hasCards ? 0 : 1);
        if (!hasCards) {
            QCOMPARE(p.messages.last().caption, QStringLiteral("Ошибка"));
            QVERIFY2(p.messages.last().text.contains(QStringLiteral("QCARDSET")),
                     qPrintable(p.messages.last().text));
        }
    }

    // ---- library button ----

    void libraryButtonOpensTheCatalogueOrSaysItIsMissing_data() {
        QTest::addColumn<ProgramKind>("program");
        QTest::newRow("testdesk") << ProgramKind::Testdesk;
        QTest::newRow("studydesk") << ProgramKind::Studydesk;
    }
    void libraryButtonOpensTheCatalogueOrSaysItIsMissing() {
        QFETCH(ProgramKind, program);
        Program p(program, m_start.path());
        // The start folder is empty, so the library index does not exist before the first press.
        QVERIFY(!QFile::exists(p.ctx->LibIndexFile));
        QVERIFY(activate(p.window.get(), QStringLiteral("bLib")));
        QCOMPARE(p.messages.shown.size(), 1);
        QCOMPARE(p.messages.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(p.messages.last().text, QStringLiteral("Файл каталога библиотеки не найден"));
        QCOMPARE(p.messages.last().icon, MessageService::Icon::Error);
        // A failed press creates no viewer.
        QVERIFY(!p.ctx->LibViewer);

        const QString index = QDir(p.tmp.path()).filePath(QStringLiteral("LIB/Index.htm"));
        QDir().mkpath(QFileInfo(index).absolutePath());
        QFile f(index);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body>Index</body></html>");
        f.close();
        // The index is written under the program's temporary folder and then set on the context.
        // No other folder is used.
        p.ctx->setLibIndexFile(index);
        p.messages.clear();
        QVERIFY(activate(p.window.get(), QStringLiteral("bLib")));
        // A second press must reuse the open viewer. The findChildren count below shows that only
        // one exists.
        QVERIFY(activate(p.window.get(), QStringLiteral("bLib")));
        QVERIFY(p.messages.shown.isEmpty());
        auto* viewer = qobject_cast<TfmViewLib*>(p.ctx->LibViewer.data());
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // The library viewer is not modal, so the main window stays usable beside it.
        QVERIFY(!viewer->isModal());
        QCOMPARE(viewer->currentFile(), index);
        QCOMPARE(p.window->findChildren<TfmViewLib*>().size(), 1);
    }

    // ---- settings entries and the about box ----

    void settingsEntriesOpenTheirDialogsModally_data() {
        QTest::addColumn<ProgramKind>("program");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dialogClass");
        QTest::addColumn<QString>("caption");
        const QString connect = QStringLiteral("Подключение к базе данных");
        QTest::newRow("testdesk bank") << ProgramKind::Testdesk << "nDbBtz"
                                       << "TfmViewDBConnect" << connect;
        QTest::newRow("testdesk personnel") << ProgramKind::Testdesk << "nDbPers"
                                            << "TfmViewDB_PersConnect" << connect;
        QTest::newRow("testdesk protocols") << ProgramKind::Testdesk << "nDbProt"
                                            << "TfmViewDB_ProtConnect" << connect;
        QTest::newRow("bankcraft protocols") << ProgramKind::Bankcraft << "nDbProt"
                                             << "TfmViewDB_ProtConnect" << connect;
        QTest::newRow("studydesk bank") << ProgramKind::Studydesk << "nDbBtz"
                                        << "TfmViewDBConnect" << connect;
        QTest::newRow("testdesk library") << ProgramKind::Testdesk << "nLibPath"
                                          << "TfmViewLibrary"
                                          << "Путь к библиотеке";
        QTest::newRow("studydesk pictures") << ProgramKind::Studydesk << "nPictPath"
                                            << "TfmViewPicture"
                                            << "Путь к рисункам";
        QTest::newRow("bankcraft about") << ProgramKind::Bankcraft << "nAbout"
                                         << "TfmAbout"
                                         << "О программе";
    }
    void settingsEntriesOpenTheirDialogsModally() {
        QFETCH(ProgramKind, program);
        QFETCH(QString, entry);
        QFETCH(QString, dialogClass);
        QFETCH(QString, caption);
        Program p(program, m_start.path());
        QString seenClass, seenCaption;
        bool modal = false;
        // The inspector is queued before the press because activate does not return until the
        // dialog's exec ends.
        onNextModal([&](QWidget* w) {
            if (!w)
                return;
            seenClass = QString::fromLatin1(w->metaObject()->className());
            seenCaption = w->windowTitle();
            modal = w->isModal();
        });
        QVERIFY(activate(p.window.get(), entry));
        QCOMPARE(seenClass, dialogClass);
        QCOMPARE(seenCaption, caption);
        QVERIFY(modal);
        // The dialog is gone once it is closed.
        QVERIFY(p.window->findChildren<QDialog*>().isEmpty());
    }

    void aboutBoxShowsModuleVersionSystemAndMemory_data() {
        QTest::addColumn<ProgramKind>("program");
        QTest::addColumn<QString>("module");
        QTest::newRow("testdesk") << ProgramKind::Testdesk << "Модуль тестирования";
        QTest::newRow("bankcraft") << ProgramKind::Bankcraft << "Модуль конструктора";
        QTest::newRow("studydesk") << ProgramKind::Studydesk << "Модуль обучения";
    }
    void aboutBoxShowsModuleVersionSystemAndMemory() {
        QFETCH(ProgramKind, program);
        QFETCH(QString, module);
        // The about box is built from the program kind alone, with no context or database.
        TfmAbout about(program);
        auto text = [&](const char* name) {
            auto* label = about.findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
        };
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(about.minimumSize(), QSize(315, 285));
        QCOMPARE(about.maximumSize(), QSize(315, 285));
        QCOMPARE(text("lbProductName"),
                 QStringLiteral(
                     "Программный комплекс для автоматизированного обучения и проверки знаний персонала"));
        QCOMPARE(text("lbModule"), module);
        QCOMPARE(text("lbName"), QStringLiteral("«ЗЕЛВ-ТРЕЛОН»"));
        // The version line has three spaces after the colon and a four-part version number.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^Версия:   2\\.2\\.0\\.0$")).match(text("lbVer")).hasMatch(),
            qPrintable(text("lbVer")));
        // The OS line has the kernel major.minor, then a build number, then an optional ":
        // distribution" part inside the parentheses.
        QVERIFY2(QRegularExpression(QStringLiteral("^Linux \\d+\\.\\d+ \\(Build \\d+(: .+)?\\)$"))
                     .match(text("lbOS"))
                     .hasMatch(),
                 qPrintable(text("lbOS")));
        // Digits are grouped in threes, separated by no-break spaces (U+00A0), for example "16 384
        // 000 KB".
        const QRegularExpressionMatch mem =
            QRegularExpression(QStringLiteral("^Доступная память:   (\\d{1,3}(?:\\x{00A0}\\d{3})*) KB$"))
                .match(text("lbMem"));
        QVERIFY2(mem.hasMatch(), qPrintable(text("lbMem")));
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        QVERIFY(meminfo.open(QIODevice::ReadOnly));
        // Takes the first line of /proc/meminfo: "MemTotal: 16384000 kB" gives "16384000 kB" after
        // the colon, and its first word is "16384000". The label's digits, with the separators
        // removed, must match it.
        const QString memTotal =
            QString::fromLatin1(meminfo.readLine()).section(u':', 1).trimmed().section(u' ', 0, 0);
        QCOMPARE(mem.captured(1).remove(QChar(0x00A0)), memTotal);
        auto* ok = about.findChild<QPushButton*>(QStringLiteral("bOk"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
    }

    void memoryIsWrittenInGroupsOfThree_data() {
        QTest::addColumn<qint64>("kb");
        QTest::addColumn<QString>("expected");
        const QString nbsp(QChar(0x00A0));
        // 16384000 splits from the right into 16, 384 and 000.
        QTest::newRow("eight digits") << qint64(16384000) << "16" + nbsp + "384" + nbsp + "000 KB";
        QTest::newRow("six digits") << qint64(123456) << "123" + nbsp + "456 KB";
        QTest::newRow("four digits") << qint64(1000) << "1" + nbsp + "000 KB";
        // Three digits or fewer get no separator.
        QTest::newRow("three digits") << qint64(999) << "999 KB";
        QTest::newRow("ten digits") << qint64(1099511627)
                                    << "1" + nbsp + "099" + nbsp + "511" + nbsp + "627 KB";
    }
    void memoryIsWrittenInGroupsOfThree() {
        QFETCH(qint64, kb);
        QFETCH(QString, expected);
        QCOMPARE(systeminfo::formatMemoryKb(kb), expected);
    }

    void memTotalIsReadFromMeminfo_data() {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<qint64>("kb");
        // The value is taken from the MemTotal line and its unit is dropped.
        QTest::newRow("first line") << QByteArray("MemTotal:       16384000 kB\nMemFree:         1000 kB\n")
                                    << qint64(16384000);
        // MemTotal is found on any line, not only the first.
        QTest::newRow("later line") << QByteArray("MemFree:         1000 kB\nMemTotal: 2048 kB\n")
                                    << qint64(2048);
        // When no MemTotal line exists, the result is 0.
        QTest::newRow("missing") << QByteArray("MemFree:         1000 kB\n") << qint64(0);
        // The key must start the line, so "XMemTotal" does not match.
        QTest::newRow("not at line start") << QByteArray("XMemTotal: 5 kB\n") << qint64(0);
    }
    void memTotalIsReadFromMeminfo() {
        QFETCH(QByteArray, meminfo);
        QFETCH(qint64, kb);
        QCOMPARE(systeminfo::parseMemTotalKb(meminfo), kb);
    }

    void osLineNamesKernelAndDistribution_data() {
        QTest::addColumn<QString>("kernelType");
        QTest::addColumn<QString>("kernelVersion");
        QTest::addColumn<QString>("prettyName");
        QTest::addColumn<QString>("expected");
        // "6.1.0-18-amd64" gives kernel 6.1 and build 0, the third numeric part. The
        // distribution's pretty name follows after ": ".
        QTest::newRow("debian") << "linux"
                                << "6.1.0-18-amd64"
                                << "Debian GNU/Linux 12 (bookworm)"
                                << "Linux 6.1 (Build 0: Debian GNU/Linux 12 (bookworm))";
        QTest::newRow("patch level") << "linux"
                                     << "5.15.153.1-microsoft-standard-WSL2"
                                     << "Ubuntu 22.04.4 LTS"
                                     << "Linux 5.15 (Build 153: Ubuntu 22.04.4 LTS)";
        // With no distribution name, the parentheses hold only the build number.
        QTest::newRow("no distribution") << "linux"
                                         << "6.8"
                                         << ""
                                         << "Linux 6.8 (Build 0)";
    }
    void osLineNamesKernelAndDistribution() {
        QFETCH(QString, kernelType);
        QFETCH(QString, kernelVersion);
        QFETCH(QString, prettyName);
        QFETCH(QString, expected);
        QCOMPARE(systeminfo::formatOsLine(kernelType, kernelVersion, prettyName), expected);
    }

    // ---- close handler and start-up names ----

    void closeEmptiesThePictureCacheAndClosesTheBank_data() {
        // Each row closes a different program in a different way: its Exit button, the Exit menu
        // entry, or the window's own close.
        QTest::addColumn<ProgramKind>("program");
        QTest::addColumn<QString>("how");
        QTest::newRow("testdesk button") << ProgramKind::Testdesk << "bExit";
        QTest::newRow("bankcraft menu") << ProgramKind::Bankcraft << "nExit";
        QTest::newRow("studydesk window close") << ProgramKind::Studydesk << "";
    }
    void closeEmptiesThePictureCacheAndClosesTheBank() {
        QFETCH(ProgramKind, program);
        QFETCH(QString, how);
        Program p(program, m_start.path());
        const QDir cache(p.ctx->pictureCacheDir());
        QVERIFY(QDir().mkpath(cache.path()));
        // The cache holds ordinary files and a hidden file, and every one of them must be removed.
        for (const char* name : {"1_1.jpg", "2_1.png", ".hidden"}) {
            QFile f(cache.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        p.ctx->DB_BTZ().setDatabaseName(dbPath(QStringLiteral("bank.fdb")));
        p.ctx->DB_BTZ().open();
        // Studydesk is not given a protocol database here, so its protocol connection stays
        // closed.
        if (program != ProgramKind::Studydesk) {
            p.ctx->DB_Prot().setDatabaseName(dbPath(QStringLiteral("prot.fdb")));
            p.ctx->DB_Prot().open();
        }
        p.window->show();

        // An empty way means closing the window itself, which goes through the same close handler
        // as the Exit controls.
        if (how.isEmpty())
            QVERIFY(p.window->close());
        else
            QVERIFY(activate(p.window.get(), how));

        QVERIFY(!p.window->isVisible());
        QVERIFY(p.messages.shown.isEmpty());
        // The cache folder is emptied but kept.
        QVERIFY(cache.exists());
        QCOMPARE(cache.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!p.ctx->DB_BTZ().isOpen());
        // The other connections close when the program ends.
        QCOMPARE(p.ctx->DB_Prot().isOpen(), program != ProgramKind::Studydesk);
    }

    void closeReportsWhatItCannotDelete_data() {
        QTest::addColumn<bool>("makeCache");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no cache folder") << false << QStringList{};
        // A folder inside the cache is not deleted as a file. It is reported by name after CR LF,
        // under the caption "Внимание".
        QTest::newRow("folder inside the cache")
            << true << QStringList{QStringLiteral("Внимание|Невозможно удалить временный файл \r\nsub")};
    }
    void closeReportsWhatItCannotDelete() {
        QFETCH(bool, makeCache);
        QFETCH(QStringList, messages);
        Program p(ProgramKind::Testdesk, m_start.path());
        const QDir cache(p.ctx->pictureCacheDir());
        if (makeCache) {
            QVERIFY(QDir().mkpath(cache.filePath(QStringLiteral("sub"))));
            QFile f(cache.filePath(QStringLiteral("3_1.gif")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(p.window->close());
        QStringList shown;
        for (const auto& m : p.messages.shown) {
            shown << m.caption + u'|' + m.text;
            // Deletion messages use the Information icon.
            QCOMPARE(m.icon, MessageService::Icon::Information);
        }
        QCOMPARE(shown, messages);
        // The file beside the folder is still deleted.
        QVERIFY(!QFile::exists(cache.filePath(QStringLiteral("3_1.gif"))));
        // Closing does not create the cache folder when it was absent.
        QCOMPARE(cache.exists(), makeCache);
    }

    void iniFileSitsBesideTheProgram_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("ini");
        // The INI file takes the program's name with only the last suffix replaced, and gets
        // ".INI" added when there is no suffix.
        QTest::newRow("linux program") << "/opt/zelv/testdesk"
                                       << "/opt/zelv/testdesk.INI";
        QTest::newRow("windows program") << "C:/ZELV/testdesk.exe"
                                         << "C:/ZELV/testdesk.INI";
        // A dot in a folder name is not a suffix: only the last path component is looked at.
        QTest::newRow("dot in a folder name") << "/opt/zelv-2.2/bin/studydesk"
                                              << "/opt/zelv-2.2/bin/studydesk.INI";
        // A backslash also ends a path component, so the dot in "Prog.d" stays and ".INI" is added
        // to "bankcraft".
        QTest::newRow("backslashes") << "C:\\Prog.d\\bankcraft"
                                     << "C:\\Prog.d\\bankcraft.INI";
        // Only the last suffix is replaced: "test.desk.exe" becomes "test.desk.INI".
        QTest::newRow("two dots") << "/opt/test.desk.exe"
                                  << "/opt/test.desk.INI";
    }
    void iniFileSitsBesideTheProgram() {
        QFETCH(QString, program);
        QFETCH(QString, ini);
        QCOMPARE(programinfo::iniFileFor(program), ini);
    }
};

// The main windows and dialogs are widgets, so the test needs a full QApplication.
QTEST_MAIN(TstMainWindows)
#include "tst_mainwindows.moc"
