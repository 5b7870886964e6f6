/*
 * Builds the main window shared by the three programs. It has a banner, a decorative picture, and
 * a right-hand column of buttons ending in a stretch and "Выход". The menus are "Файл",
 * "Настройки" (filled from the given settings list) and "?". Subclasses add their own buttons with
 * addButton and their own menus with addMenuBeforeSettings. Settings entries open their dialogs
 * through runDialog. Closing the window empties the picture cache and closes the question bank
 * connection.
 */
#include "TfmMainBase.h"

#include "AppContext.h"
#include "MessageService.h"
#include "DecorPicture.h"
#include "PictureCache.h"
#include "ProgramInfo.h"
#include "TfmAbout.h"
#include "TfmViewDBConnect.h"
#include "TfmViewDB_PersConnect.h"
#include "TfmViewDB_ProtConnect.h"
#include "TfmViewLib.h"
#include "TfmViewLibrary.h"
#include "TfmViewPicture.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// Settings dialogs are created when chosen, shown modally and destroyed when they close.
template <class Dialog> void runDialog(AppContext& ctx, QWidget* parent) {
    // The dialog is created on the stack and destroyed when exec() returns.
    Dialog dialog(ctx, parent);
    dialog.exec();
}

} // namespace

TfmMainBase::TfmMainBase(AppContext& ctx, const QList<Setting>& settings, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(programinfo::title(ctx.program()));
    setMinimumSize(800, 565);
    resize(800, 565);
    // Centred in the available area of the primary screen, using the size set by resize() above.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

    auto* central = new QWidget(this);
    auto* title = new QLabel(programinfo::banner(ctx.program()), central);
    title->setObjectName(QStringLiteral("lbTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setMinimumHeight(105);
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPixelSize(29);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAutoFillBackground(true);
    QPalette titlePalette = title->palette();
    // The banner's background colour; autoFillBackground above makes the label paint it.
    titlePalette.setColor(QPalette::Window, QColor(0xE4, 0xE9, 0x96));
    title->setPalette(titlePalette);

    auto* picture = new DecorPicture(central);
    picture->setObjectName(QStringLiteral("im"));

    // The column ends in a stretch and "Выход" at its foot; the programs' buttons go above them.
    m_buttons = new QVBoxLayout;
    m_buttons->addStretch();
    auto* exit = new QPushButton(QStringLiteral("Выход"), central);
    exit->setObjectName(QStringLiteral("bExit"));
    exit->setFixedSize(204, 40);
    m_buttons->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* body = new QHBoxLayout;
    body->addWidget(picture, 1);
    body->addLayout(m_buttons);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(title);
    layout->addLayout(body, 1);
    setCentralWidget(central);

    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("nFile"));
    QAction* quit = addMenuAction(file, QStringLiteral("nExit"), QStringLiteral("Выход"));
    quit->setShortcut(Qt::Key_F10);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    m_settings = menuBar()->addMenu(QStringLiteral("Настройки"));
    m_settings->setObjectName(QStringLiteral("nSettings"));
    // Entries are added in the order of the list, and each value adds one action.
    for (Setting s : settings)
        addSetting(s);

    QMenu* help = menuBar()->addMenu(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("nHelp"));
    connect(addMenuAction(help, QStringLiteral("nAbout"), QStringLiteral("О программе")), &QAction::triggered,
            this, &TfmMainBase::showAbout);
}

QPushButton* TfmMainBase::addButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, centralWidget());
    button->setObjectName(name);
    button->setFixedSize(204, 40);
    // The last two items are always the stretch and "Выход", so count()-2 is the stretch's index.
    // Example: at first count is 2, so the button goes in at 0. After one button count is 3, so
    // the next goes in at 1, below the first.
    m_buttons->insertWidget(m_buttons->count() - 2, button);
    return button;
}

QMenu* TfmMainBase::addMenuBeforeSettings(const QString& name, const QString& title) {
    auto* menu = new QMenu(title, this);
    menu->setObjectName(name);
    // Inserted before the Settings menu's action, so each added menu lands just left of
    // "Настройки" in the order of the calls.
    menuBar()->insertMenu(m_settings->menuAction(), menu);
    return menu;
}

QAction* TfmMainBase::addMenuAction(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

void TfmMainBase::addSetting(Setting setting) {
    switch (setting) {
    case Setting::DbBank:
        connect(addMenuAction(m_settings, QStringLiteral("nDbBtz"), QStringLiteral("БД тестовых заданий")),
                &QAction::triggered, this, [this] { runDialog<TfmViewDBConnect>(m_ctx, this); });
        break;
    case Setting::DbPerson:
        connect(addMenuAction(m_settings, QStringLiteral("nDbPers"), QStringLiteral("БД сотрудников")),
                &QAction::triggered, this, [this] { runDialog<TfmViewDB_PersConnect>(m_ctx, this); });
        break;
    case Setting::DbProt:
        connect(addMenuAction(m_settings, QStringLiteral("nDbProt"), QStringLiteral("БД протоколов")),
                &QAction::triggered, this, [this] { runDialog<TfmViewDB_ProtConnect>(m_ctx, this); });
        break;
    case Setting::Library:
        connect(addMenuAction(m_settings, QStringLiteral("nLibPath"), QStringLiteral("Библиотека")),
                &QAction::triggered, this, [this] { runDialog<TfmViewLibrary>(m_ctx, this); });
        break;
    case Setting::Pictures: {
        QAction* pictures = addMenuAction(m_settings, QStringLiteral("nPictPath"), QStringLiteral("Рисунки"));
        // The pictures entry is created hidden, so it does not show in the menu although its
        // handler is connected.
        pictures->setVisible(false);
        connect(pictures, &QAction::triggered, this, [this] { runDialog<TfmViewPicture>(m_ctx, this); });
        break;
    }
    case Setting::Parameters:
        // Added hidden with no handler, so only its object name is present in the menu.
        addMenuAction(m_settings, QStringLiteral("nParams"), QStringLiteral("Параметры"))->setVisible(false);
        break;
    }
}

void TfmMainBase::openLibrary() {
    // The library index file is opened with catalogue options, with this window as the owner.
    openAtReference(m_ctx, m_ctx.LibIndexFile, this, LibOpenOptions::catalogue());
}

void TfmMainBase::showAbout() {
    TfmAbout about(m_ctx.program(), this);
    about.exec();
}

void TfmMainBase::closeEvent(QCloseEvent* event) {
    // The picture cache is cleared before the question bank closes. The event is always accepted,
    // so the window always closes.
    PictureCache::clear(m_ctx.pictureCacheDir(), m_ctx.messages());
    m_ctx.DB_BTZ().close();
    event->accept();
}
