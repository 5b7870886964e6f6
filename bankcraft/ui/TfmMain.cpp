/*
 * Builds the question bank's main window on TfmMainBase. Menu items and buttons are named items,
 * each disabled until a handler is registered under its name. registerWindows maps the names to
 * handlers, each stating which database it needs. runItem, reached from any triggered item,
 * connects that database first and runs the handler only if the connection succeeds. Windows are
 * made by factories through showWindow; other items run an action directly.
 */
#include "bankcraft/ui/TfmMain.h"

#include "bankcraft/ui/AdminMenu.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "MessageService.h"
#include "bankcraft/core/AccessLevel.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/TfmDocList.h"
#include "bankcraft/ui/TfmDocMove.h"
#include "bankcraft/ui/TfmProg.h"
#include "bankcraft/ui/TfmProgCopy.h"
#include "bankcraft/ui/TfmProgQuest.h"
#include "bankcraft/ui/TfmQCardSet.h"
#include "bankcraft/ui/TfmQuest.h"
#include "bankcraft/ui/TfmQuestStat.h"
#include "bankcraft/ui/TfmQuestProg.h"
#include "bankcraft/ui/TfmSetDBLevel.h"
#include "bankcraft/ui/TfmTemaDoc.h"
#include "bankcraft/ui/TfmTemaList.h"
#include "protocols/TfmDueList.h"
#include "protocols/TfmPersList.h"
#include "protocols/TfmProtList.h"
#include "testdesk/ui/TfmTaskList.h"
#include "testdesk/ui/TfmTestType.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>

namespace bankcraft {

namespace {

// A button whose menu pops up where the left button goes down (not on the click that follows), on a
// right click, as its context menu, and below the button for Space or Enter.
class PopupButton : public QPushButton {
  public:
    PopupButton(const QString& caption, QMenu* menu, QWidget* parent) : QPushButton(caption, parent), m_menu(menu) {}

  protected:
    // The menu opens on press and the event is accepted without passing it on, so the button never
    // sees the press; other mouse buttons get the normal handling.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            m_menu->popup(event->globalPosition().toPoint());
            event->accept();
            return;
        }
        QPushButton::mousePressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // Right clicks and the context-menu key open the menu at the point the event gives.
        m_menu->popup(event->globalPos());
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Space, Return and Enter open the menu at the button's lower-left corner.
            m_menu->popup(mapToGlobal(QPoint(0, height())));
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }

  private:
    // The menus passed in are children of the main window, not of this button.
    QMenu* m_menu;
};

} // namespace

TfmMain::TfmMain(AppContext& ctx, Tdm& dm, QWidget* parent)
    : TfmMainBase(ctx,
                  {Setting::DbBank, Setting::DbPerson, Setting::DbProt, Setting::Library, Setting::Pictures},
                  parent),
      m_dm(dm) {
    buildMenus();
    registerWindows();
}

// Every item starts disabled; setAction enables it once a handler exists, and triggering it runs
// the handler registered under the same name.
QAction* TfmMain::addItem(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = addMenuAction(menu, name, caption);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, name] { runItem(name); });
    return action;
}

// Same as addItem, for a plain button in the base's column.
QPushButton* TfmMain::addItemButton(const QString& name, const QString& caption) {
    QPushButton* button = addButton(name, caption);
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this, name] { runItem(name); });
    return button;
}

QPushButton* TfmMain::addPopupButton(const QString& name, const QString& caption, QMenu* menu) {
    // Placed through the base's column, then replaced by the button that pops the menu up.
    QPushButton* placeholder = addButton(name, caption);
    // Same parent, name and current size as the placeholder, so it sits where the base put it.
    auto* button = new PopupButton(caption, menu, placeholder->parentWidget());
    button->setObjectName(name);
    button->setFixedSize(placeholder->size());
    // replaceWidget hands back the layout item that held the placeholder, and that item must be
    // deleted by the caller; the placeholder itself is deleted next.
    delete placeholder->parentWidget()->layout()->replaceWidget(placeholder, button);
    delete placeholder;
    return button;
}

// Popup buttons get no handler: they only open their menus, and the menus' items carry the
// handlers.
void TfmMain::buildMenus() {
    m_lists = new QMenu(this);
    m_lists->setObjectName(QStringLiteral("pmLists"));
    addItem(m_lists, QStringLiteral("nTema"), QStringLiteral("Темы ..."));
    addItem(m_lists, QStringLiteral("nDoc"), QStringLiteral("Документы ..."));
    addItem(m_lists, QStringLiteral("nTemaDoc"), QStringLiteral("Пары \"Тема-Документ\" ..."));
    addItem(m_lists, QStringLiteral("nProg"), QStringLiteral("Программы обучения ..."));
    addItem(m_lists, QStringLiteral("nQuest"), QStringLiteral("Тестовые задания ..."));
    addItem(m_lists, QStringLiteral("nPers"), QStringLiteral("Сотрудники"));
    addItem(m_lists, QStringLiteral("nTestType"), QStringLiteral("Типы тестирования"));
    addItem(m_lists, QStringLiteral("nTasks"), QStringLiteral("Тесты"));
    addItem(m_lists, QStringLiteral("nCards"), QStringLiteral("Билеты"));
    addItem(m_lists, QStringLiteral("nDueList"), QStringLiteral("Сроки проверки знаний"));

    m_prog = new QMenu(this);
    m_prog->setObjectName(QStringLiteral("pmProg"));
    addItem(m_prog, QStringLiteral("nQuestProg"), QStringLiteral("Тестовое задание --> Программа"));
    addItem(m_prog, QStringLiteral("nProgQuest"), QStringLiteral("Программа --> Тестовое задание"));

    // These two buttons open menus; the three buttons that follow run their own handlers.
    addPopupButton(QStringLiteral("bLists"), QStringLiteral("Справочники"), m_lists);
    addPopupButton(QStringLiteral("bProgEdit"), QStringLiteral("Правка программ"), m_prog);
    addItemButton(QStringLiteral("bProgCopy"), QStringLiteral("Копирование программ"));
    addItemButton(QStringLiteral("bDoc"), QStringLiteral("Перенос документов"));
    addItemButton(QStringLiteral("bProt"), QStringLiteral("Протоколы"));

    // "Уровень доступа к БД" follows the question bank's connection under "Настройки".
    QMenu* settings = settingsMenu();
    // addItem appends the action; it is then taken out and put back before nDbPers, and Qt appends
    // it at the end if that action is not found.
    QAction* showLevel = addItem(settings, QStringLiteral("N18"), leveltext::Caption);
    settings->removeAction(showLevel);
    settings->insertAction(findChild<QAction*>(QStringLiteral("nDbPers")), showLevel);

    auto* admin = new QMenu(QStringLiteral("Администрирование"), this);
    admin->setObjectName(QStringLiteral("nAdmin"));
    // The administration menu goes into the menu bar just before the help menu.
    menuBar()->insertMenu(findChild<QMenu*>(QStringLiteral("nHelp"))->menuAction(), admin);
    QMenu* update = admin->addMenu(QStringLiteral("Обновление БД"));
    update->setObjectName(QStringLiteral("N15"));
    // The submenu's own action gets the same name as the menu.
    update->menuAction()->setObjectName(QStringLiteral("N15"));
    addItem(update, QStringLiteral("N12"), QStringLiteral("Подготовка обновления"));
    addItem(update, QStringLiteral("N13"), QStringLiteral("Прием обновления"));
    QMenu* exportMenu = admin->addMenu(QStringLiteral("Экспорт БД"));
    exportMenu->setObjectName(QStringLiteral("N16"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("N16"));
    addItem(exportMenu, QStringLiteral("N17"), QStringLiteral("Вся БД"));
    addItem(exportMenu, QStringLiteral("N14"), QStringLiteral("По программам"));
    addItem(admin, QStringLiteral("nSetDBLevel"), leveltext::Caption);
    admin->addSeparator();
    addItem(admin, QStringLiteral("nQuestStat"), QStringLiteral("Статистика вопросов"));
}

// Every window this program has so far. The items of the windows still to come stay disabled until
// they are registered here.
void TfmMain::registerWindows() {
    // The lambdas capture the context by reference, so it must outlive this window.
    AppContext& ctx = context();
    setWindow(QStringLiteral("nTema"), Needs::Bank, [this] { return new TfmTemaList(m_dm, this); });
    setWindow(QStringLiteral("nDoc"), Needs::Bank, [this] { return new TfmDocList(m_dm, this); });
    setWindow(QStringLiteral("nTemaDoc"), Needs::Bank, [this] {
        auto* pairs = new TfmTemaDoc(m_dm, this);
        pairs->setModalRunner(m_runner);
        return pairs;
    });
    setWindow(QStringLiteral("nQuest"), Needs::Bank, [this] {
        auto* questions = new TfmQuest(m_dm, this);
        questions->setModalRunner(m_runner);
        return questions;
    });
    setWindow(QStringLiteral("nProg"), Needs::Bank, [this] { return new TfmProg(m_dm, this); });
    setWindow(QStringLiteral("nQuestProg"), Needs::Bank, [this] { return new TfmQuestProg(m_dm, this); });
    setWindow(QStringLiteral("nProgQuest"), Needs::Bank, [this] { return new TfmProgQuest(m_dm, this); });
    setWindow(QStringLiteral("bProgCopy"), Needs::Bank, [this] { return new TfmProgCopy(m_dm, this); });
    setWindow(QStringLiteral("bDoc"), Needs::Bank, [this] { return new TfmDocMove(m_dm, this); });
    // The person list needs the person database rather than the bank.
    setWindow(QStringLiteral("nPers"), Needs::Person, [this, &ctx] {
        auto* people = new protocols::TfmPersList(ctx, nullptr, this);
        people->setEditorRunner(m_runner);
        return people;
    });
    // The test type list opens in its editor role and needs only the bank.
    setWindow(QStringLiteral("nTestType"), Needs::Bank, [this, &ctx] {
        return new testdesk::TfmTestType(ctx, testdesk::TfmTestType::Role::Editor, nullptr, this);
    });
    setWindow(QStringLiteral("nTasks"), Needs::Bank, [this, &ctx] {
        // The test list is given the data module's task rows and what afterDelete returns for
        // them.
        auto* tests = new testdesk::TfmTaskList(ctx, m_dm.dstTask(), m_dm.afterDelete(m_dm.dstTask()), this);
        tests->setModalRunner(m_runner);
        return tests;
    });
    setWindow(QStringLiteral("nCards"), Needs::Bank, [this] {
        auto* sets = new TfmQCardSet(m_dm, this);
        sets->setModalRunner(m_runner);
        return sets;
    });
    // Protocol windows open through their own static showList instead of a factory.
    setAction(QStringLiteral("bProt"), Needs::Prot,
              [this, &ctx] { protocols::TfmProtList::showList(ctx, this, m_runner); });
    setAction(QStringLiteral("nDueList"), Needs::Prot,
              [this, &ctx] { protocols::TfmDueList::showList(ctx, this, m_runner); });
    setAction(QStringLiteral("N18"), Needs::Bank, [this] { showLevel(); });
    // The administration actions connect the bank and ask for their files themselves.
    setAction(QStringLiteral("N12"), Needs::Nothing, [this, &ctx] { runPrepareUpdate(ctx, this); });
    setAction(QStringLiteral("N13"), Needs::Nothing, [this, &ctx] {
        runReceiveUpdate(ctx, this, m_runner);
        // The data module is told the bank was replaced whatever the outcome, because
        // runReceiveUpdate returns nothing here.
        m_dm.bankReplaced();
    });
    setAction(QStringLiteral("N17"), Needs::Nothing, [this, &ctx] { runExportAll(ctx, this); });
    setAction(QStringLiteral("N14"), Needs::Nothing,
              [this, &ctx] { runExportByProgrammes(ctx, this, m_runner); });
    setWindow(QStringLiteral("nSetDBLevel"), Needs::Bank, [this] { return new TfmSetDBLevel(m_dm, this); });
    // The statistics read the protocols first and the bank for the texts.
    setAction(QStringLiteral("nQuestStat"), Needs::Prot,
              [this, &ctx] { TfmQuestStat::showStat(ctx, m_dm, this, m_runner); });
}

// Actions are looked up first, then buttons; a name that matches neither is ignored.
void TfmMain::setEnabledItem(const QString& item, bool enabled) {
    if (auto* action = findChild<QAction*>(item))
        action->setEnabled(enabled);
    else if (auto* button = findChild<QPushButton*>(item))
        button->setEnabled(enabled);
}

void TfmMain::setWindow(const QString& item, Needs needs, WindowFactory make) {
    // The factory is moved into the action, so each trigger calls showWindow with it.
    setAction(item, needs, [this, make = std::move(make)] { showWindow(make); });
}

void TfmMain::setAction(const QString& item, Needs needs, std::function<void()> action) {
    // A second registration under the same name replaces the first.
    m_handlers.insert(item, {needs, std::move(action)});
    setEnabledItem(item, true);
}

// Returns false only for a name with no handler; a refused connection still returns true, because
// the item was handled.
bool TfmMain::runItem(const QString& item) {
    const auto it = m_handlers.constFind(item);
    if (it == m_handlers.cend())
        return false;
    // A copy, so the handler stays valid even if m_handlers changes while it runs.
    const Handler handler = *it;
    // Needs::Nothing skips the check. As an example, nDueList needs Prot, so without a protocol
    // connection nothing opens.
    switch (handler.needs) {
    case Needs::Nothing:
        break;
    case Needs::Bank:
        if (!ensureConnected(context(), DbKind::Bank))
            return true;
        break;
    case Needs::Person:
        if (!ensureConnected(context(), DbKind::Person))
            return true;
        break;
    case Needs::Prot:
        if (!ensureConnected(context(), DbKind::Prot))
            return true;
        break;
    }
    handler.run();
    return true;
}

void TfmMain::showWindow(const WindowFactory& make) {
    showCreated(m_runner, context().messages(), make);
}

void TfmMain::showLevel() {
    // Shows the data module's current level as a number after the fixed caption.
    context().messages().information(QStringLiteral("Сообщение"), leveltext::Current + QString::number(m_dm.curLevel()));
}

} // namespace bankcraft
