// The designer's main window: the menus that pop up from its buttons, every item opening its window
// after the check of the database it needs (or disabled while its window is still to come), and
// the access level shown and set from the menu.
#include "tst_bank_fixture.h"

#include "WidgetDriver.h"
#include "bankcraft/ui/TfmMain.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using bankfixture::Designer;

namespace {

// The designer's main window over the test databases; the windows it opens are noted with their
// captions and closed at once, unless `drive` handles them.
struct Program : Designer {
    // The designer opens the file named by `bank` as its bank, so a test can pass the employees'
    // file in its place. The employees and protocol connections are set to their own files here,
    // before any item can need them. The modal runner stands in for running each dialog modally:
    // it records the dialog and hands back its result without an event loop, so the test keeps
    // control.
    Program(const TestDatabases& dbs, const QString& bank)
        : Designer(TestDatabases::params(dbs.path(bank)), 0), window(*ctx, *dm) {
        ctx->DB_Person().setParams(TestDatabases::params(dbs.path(QStringLiteral("person.fdb"))));
        ctx->DB_Prot().setParams(TestDatabases::params(dbs.path(QStringLiteral("prot.fdb"))));
        window.setModalRunner([this](QDialog& dialog) {
            // Each entry reads "objectName=windowTitle", the form the data rows give in their
            // window column.
            opened << dialog.objectName() + u'=' + dialog.windowTitle();
            if (drive)
                drive(dialog);
            // The runner returns whatever result the dialog holds, so a dialog left undriven
            // reports the result it started with.
            return dialog.result();
        });
    }

    // Declared after the `Designer` base, so `ctx` and `dm` already exist when the window is built
    // over them.
    bankcraft::TfmMain window;
    QStringList opened;
    // Empty by default, so a dialog is only recorded. A test assigns it before activating the item
    // whose dialog it must fill in.
    std::function<void(QDialog&)> drive;
};

// Looks for an action first and then a button of the same object name. Both are fired
// synchronously, so any dialog has already passed through the modal runner on return. False means
// neither control exists, which the callers turn into a failed check.
bool activate(QWidget* window, const QString& name) {
    if (auto* action = window->findChild<QAction*>(name)) {
        action->trigger();
        return true;
    }
    if (auto* button = window->findChild<QPushButton*>(name)) {
        button->click();
        return true;
    }
    return false;
}

} // namespace

class TstBankMain : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;

  private slots:
    // Run once for the whole class. The bank is filled and left open, and the employees and
    // protocol files are created and closed, so each `Program` can connect to them.
    // `theLevelSetIsTheLevelShown` expects the bank's access level to read 1 here.
    void initTestCase() {
        bankfixture::fill(*m_dbs.createBank(QStringLiteral("bank.fdb"), true, 1));
        m_dbs.createPerson(QStringLiteral("person.fdb"))->close();
        m_dbs.createProt(QStringLiteral("prot.fdb"))->close();
    }
    // Runs after every test function, so dialogs left by one test cannot show up in a later test's
    // `findChildren` check.
    void cleanup() { deleteLeftoverDialogs(); }

    // The captions must match the menu's actions exactly and in order, ellipses and quotes
    // included.
    void buttonsPopTheirMenusOnThePressAndOnARightClick_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("Справочники") << "bLists" << "pmLists"
                                     << QStringList{"Темы ...", "Документы ...", "Пары \"Тема-Документ\" ...",
                                                    "Программы обучения ...", "Тестовые задания ...", "Сотрудники",
                                                    "Типы тестирования", "Тесты", "Билеты",
                                                    "Сроки проверки знаний"};
        QTest::newRow("Правка программ") << "bProgEdit" << "pmProg"
                                         << QStringList{"Тестовое задание --> Программа",
                                                        "Программа --> Тестовое задание"};
    }
    // The menu must pop up in three ways: a left press, a context-menu event and the Space key.
    // None of these may open a window.
    void buttonsPopTheirMenusOnThePressAndOnARightClick() {
        QFETCH(QString, button);
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        Program p(m_dbs, QStringLiteral("bank.fdb"));
        p.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        auto* b = p.window.findChild<QPushButton*>(button);
        auto* m = p.window.findChild<QMenu*>(menu);
        QVERIFY(b && m);
        QStringList captions;
        for (const QAction* a : m->actions())
            captions << a->text();
        QCOMPARE(captions, items);

        // A point in the button's own coordinates. Its global mapping is both the menu's expected
        // top-left and the context event's global position.
        const QPoint at(20, 15);
        QTest::mousePress(b, Qt::LeftButton, {}, at);
        QTRY_VERIFY(m->isVisible());
        // At the pressed point (moved left only as far as the screen's edge needs).
        QCOMPARE(m->pos().y(), b->mapToGlobal(at).y());
        // Only an upper bound on x, because the menu may be shifted left to stay on the screen.
        QVERIFY(m->pos().x() <= b->mapToGlobal(at).x());
        m->hide();
        // A synthesized context-menu event with both positions filled in, sent directly so that no
        // real right click is needed.
        QContextMenuEvent right(QContextMenuEvent::Mouse, at, b->mapToGlobal(at));
        QApplication::sendEvent(b, &right);
        QTRY_VERIFY(m->isVisible());
        m->hide();
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
        QTRY_VERIFY(m->isVisible());
        m->hide();
        // Popping menus alone records nothing in the runner.
        QVERIFY(p.opened.isEmpty());
    }

    // An empty window column would mean the control must be disabled and must open nothing. Every
    // row here expects exactly one window.
    void everyItemOpensItsWindowOrWaitsDisabled_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("Темы") << "nTema" << "TfmTemaList=Справочник тем";
        QTest::newRow("Документы") << "nDoc" << "TfmDocList=Справочник документов";
        QTest::newRow("Пары") << "nTemaDoc" << "TfmTemaDoc=Просмотр связей \"Тема -- Документы\"";
        QTest::newRow("Тестовые задания") << "nQuest" << "TfmQuest=Редактирование тестовых заданий";
        QTest::newRow("Сотрудники") << "nPers" << "TfmPersList=Справочник сотрудников";
        QTest::newRow("Типы тестирования") << "nTestType" << "TfmTestType=Типы тестирования";
        QTest::newRow("Тесты") << "nTasks" << "TfmTaskList=Справочник тестов";
        QTest::newRow("Билеты") << "nCards" << "TfmQCardSet=Комплекты билетов";
        QTest::newRow("Протоколы") << "bProt" << "TfmProtList=Протоколы";
        QTest::newRow("Сроки проверки знаний") << "nDueList" << "TfmDueList=Сроки проверки знаний";
        QTest::newRow("Уровень доступа") << "nSetDBLevel" << "TfmSetDBLevel=Уровень доступа к БД";
        QTest::newRow("Программы обучения") << "nProg" << "TfmProg=Справочник программ обучения";
        // This row and the next open different window classes that share one caption, so only the
        // object name tells them apart.
        QTest::newRow("Задание -> программа") << "nQuestProg" << "TfmQuestProg=Редактирование программ";
        QTest::newRow("Программа -> задание") << "nProgQuest" << "TfmProgQuest=Редактирование программ";
        QTest::newRow("Копирование программ") << "bProgCopy" << "TfmProgCopy=Копирование программ";
        QTest::newRow("Перенос документов") << "bDoc" << "TfmDocMove=Перемещение документов";
        QTest::newRow("Статистика вопросов") << "nQuestStat" << "TfmQuestStat=Статистика вопросов";
    }
    void everyItemOpensItsWindowOrWaitsDisabled() {
        QFETCH(QString, item);
        QFETCH(QString, window);
        Program p(m_dbs, QStringLiteral("bank.fdb"));
        // The same lookup order as `activate`: an action first, then a button.
        QObject* control = p.window.findChild<QAction*>(item);
        if (!control)
            control = p.window.findChild<QPushButton*>(item);
        QVERIFY2(control, qPrintable(item));
        // `enabled` is a property of both QAction and QWidget, so one read serves either kind of
        // control.
        QCOMPARE(control->property("enabled").toBool(), !window.isEmpty());
        QVERIFY(activate(&p.window, item));
        QCOMPARE(p.opened, window.isEmpty() ? QStringList() : QStringList{window});
        // No message was shown, so the item's database check passed quietly.
        QVERIFY(p.messages.shown.isEmpty());
        // The window is gone once it is closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The `DeferredDelete` flush above destroys dialogs released with deleteLater. Without it,
        // a closed dialog would still be a child at this point.
        QVERIFY(p.window.findChildren<QDialog*>().isEmpty());
    }

    // The package and export items ask for their file first; a cancelled dialog writes nothing.
    void administrationItemsAskForTheirFile_data() {
        QTest::addColumn<QString>("item");
        // Each row only names the item; all three items must behave the same way.
        for (const char* item : {"N12", "N13", "N17"})
            QTest::newRow(item) << item;
    }
    void administrationItemsAskForTheirFile() {
        QFETCH(QString, item);
        Program p(m_dbs, QStringLiteral("bank.fdb"));
        // Listed before activation, so any file the item created in the databases' directory would
        // make the later comparison fail.
        const QStringList before = QDir(m_dbs.dir()).entryList(QDir::Files);
        QVERIFY(activate(&p.window, item));
        // Exactly one file dialog was requested through the fixture's message service, and no
        // designer window was opened.
        QCOMPARE(p.messages.fileDialogs.size(), 1);
        QVERIFY(p.opened.isEmpty());
        QCOMPARE(QDir(m_dbs.dir()).entryList(QDir::Files), before);
    }

    // The bank column picks which file the designer opens as its bank; every row passes the
    // employees' file. Items that need the bank refuse with the message and open nothing, while
    // the three marked "need no bank" open their window with no message.
    void itemsCheckTheDatabaseTheyNeedFirst_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("opened");
        // Compared verbatim, including the "\r\n" line break and the trailing space.
        const QString personAsBank = QStringLiteral("Попытка подключить БД сотрудников.\r\nТребуется БД тестовых заданий ");
        QTest::newRow("Темы, wrong bank") << "nTema" << "person.fdb" << personAsBank << QStringList{};
        QTest::newRow("Уровень доступа, wrong bank") << "N18" << "person.fdb" << personAsBank << QStringList{};
        QTest::newRow("Сотрудники need no bank") << "nPers" << "person.fdb" << ""
                                                  << QStringList{"TfmPersList=Справочник сотрудников"};
        QTest::newRow("Протоколы need no bank") << "bProt" << "person.fdb" << ""
                                                 << QStringList{"TfmProtList=Протоколы"};
        QTest::newRow("Сроки проверки знаний need no bank") << "nDueList" << "person.fdb" << ""
                                                            << QStringList{"TfmDueList=Сроки проверки знаний"};
        // The statistics read the protocols and then the bank for the texts.
        QTest::newRow("Статистика вопросов, wrong bank") << "nQuestStat" << "person.fdb" << personAsBank
                                                          << QStringList{};
    }
    void itemsCheckTheDatabaseTheyNeedFirst() {
        QFETCH(QString, item);
        QFETCH(QString, bank);
        QFETCH(QString, message);
        QFETCH(QStringList, opened);
        Program p(m_dbs, bank);
        QVERIFY(activate(&p.window, item));
        QCOMPARE(p.opened, opened);
        // Either no message or exactly one, and then only the expected text.
        QCOMPARE(p.messages.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(p.messages.last().text, message);
        // The bank connection is not left open, whether the check refused or the window opened and
        // closed.
        QCOMPARE(p.ctx->DB_BTZ().isOpen(), false);
    }

    // N18 reports the level as an information message; nSetDBLevel opens the dialog that changes
    // it. The level set through the dialog must be the one N18 reports afterwards.
    void theLevelSetIsTheLevelShown() {
        Program p(m_dbs, QStringLiteral("bank.fdb"));
        QVERIFY(activate(&p.window, "N18"));
        QCOMPARE(p.messages.shown.size(), 1);
        QCOMPARE(p.messages.last().caption, QStringLiteral("Сообщение"));
        QCOMPARE(p.messages.last().text, QStringLiteral("Текущий уровень доступа к базе данных -- 1"));
        QCOMPARE(p.messages.last().icon, MessageService::Icon::Information);
        // Installed only after the first report, since N18 shows a message and no dialog. The
        // typing and the click then run inside the modal runner while the dialog counts as open.
        p.drive = [](QDialog& dialog) {
            typeInto(&dialog, "edSetLevel", "3");
            click(&dialog, "bSet");
        };
        QVERIFY(activate(&p.window, "nSetDBLevel"));
        QVERIFY(activate(&p.window, "N18"));
        // Still one report per activation; the newest one must show the level typed into the
        // dialog.
        QCOMPARE(p.messages.last().text, QStringLiteral("Текущий уровень доступа к базе данных -- 3"));
        // Back to where the other tests expect it.
        p.dm->writeCurLevel(1);
    }
};

// A full application object is created because the test shows widgets and sends them mouse and key
// events.
QTEST_MAIN(TstBankMain)
#include "tst_bankmain.moc"
