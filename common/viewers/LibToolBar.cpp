/*
 * Builds the library tool bar's five icon-only buttons and wires them. Back and forward go
 * straight to the browser's history slots and follow its availability signals. Find opens one
 * dialog, created on first use. Catalogue is passed on as a signal for the window to handle.
 * Document index makes the browser navigate itself. The browser and window are given by the
 * caller, and the find dialog is parented to the tool bar's parent widget.
 */
#include "LibToolBar.h"

#include "FindInPageDialog.h"
#include "LibBrowser.h"
#include "LibraryRef.h"
#include "ViewerWindow.h"

#include <QStyle>
#include <QToolButton>
#include <QUrl>

LibToolBar::LibToolBar(LibBrowser* browser, QWidget* window)
    : QToolBar(QStringLiteral("ToolBar1"), window), m_browser(browser) {
    setObjectName(QStringLiteral("ToolBar1"));
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    QStyle* st = style();
    QToolButton* back = ViewerWindow::addToolButton(this, "sbtBack", QStringLiteral("Назад"),
                                                    st->standardIcon(QStyle::SP_ArrowBack));
    QToolButton* forward = ViewerWindow::addToolButton(this, "sbtForward", QStringLiteral("Вперед"),
                                                       st->standardIcon(QStyle::SP_ArrowForward));
    QToolButton* search = ViewerWindow::addToolButton(
        this, "sbtSearch", QStringLiteral("Найти на этой странице"),
        QIcon::fromTheme(QStringLiteral("edit-find"), st->standardIcon(QStyle::SP_FileDialogContentsView)));
    QToolButton* catalogue =
        ViewerWindow::addToolButton(this, "sbtCatalog", QStringLiteral("Перейти к каталогу библиотеки"),
                                    st->standardIcon(QStyle::SP_DirHomeIcon));
    QToolButton* index =
        ViewerWindow::addToolButton(this, "sbtIndex", QStringLiteral("Перейти к оглавлению документа"),
                                    st->standardIcon(QStyle::SP_FileDialogToParent));
    // The availability signals connected below report only later changes, so the present state is
    // read once here.
    back->setEnabled(m_browser->isBackwardAvailable());
    forward->setEnabled(m_browser->isForwardAvailable());

    connect(back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    connect(search, &QToolButton::clicked, this, &LibToolBar::openFind);
    connect(catalogue, &QToolButton::clicked, this, &LibToolBar::catalogueRequested);
    connect(index, &QToolButton::clicked, this, &LibToolBar::goToDocumentIndex);
}

void LibToolBar::openFind() {
    // The dialog is created on the first request and reused afterwards, so its search text and
    // case option remain between openings.
    if (!m_find)
        m_find = new FindInPageDialog(m_browser, parentWidget());
    ViewerWindow::bringToFront(m_find);
}

void LibToolBar::goToDocumentIndex() {
    m_browser->setSource(QUrl(LibraryRef::documentIndexUrl(m_browser->source().toString())),
                         QTextDocument::HtmlResource);
}
