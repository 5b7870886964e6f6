#include "TfmViewLib.h"

#include "AppContext.h"
#include "FindInPageDialog.h"
#include "LibBrowser.h"
#include "LibraryRef.h"
#include "MessageService.h"
#include "ViewerWindow.h"

#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {
const QString kCaption = QStringLiteral("Библиотека");
}

TfmViewLib::TfmViewLib(QWidget* owner) : QMainWindow(owner, Qt::Window) {
    setObjectName(QStringLiteral("fmViewLib"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    resize(870, 640);

    auto* tools = addToolBar(QStringLiteral("ToolBar1"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QStyle* st = style();
    QToolButton* back = addButton("sbtBack", QStringLiteral("Назад"), st->standardIcon(QStyle::SP_ArrowBack));
    QToolButton* forward =
        addButton("sbtForward", QStringLiteral("Вперед"), st->standardIcon(QStyle::SP_ArrowForward));
    QToolButton* search = addButton(
        "sbtSearch", QStringLiteral("Найти на этой странице"),
        QIcon::fromTheme(QStringLiteral("edit-find"), st->standardIcon(QStyle::SP_FileDialogContentsView)));
    QToolButton* catalogue = addButton("sbtCatalog", QStringLiteral("Перейти к каталогу библиотеки"),
                                       st->standardIcon(QStyle::SP_DirHomeIcon));
    QToolButton* index = addButton("sbtIndex", QStringLiteral("Перейти к оглавлению документа"),
                                   st->standardIcon(QStyle::SP_FileDialogToParent));
    for (QToolButton* b : {back, forward, search, catalogue, index})
        tools->addWidget(b);
    back->setEnabled(false);
    forward->setEnabled(false);

    m_browser = new LibBrowser(this);
    m_browser->setObjectName(QStringLiteral("wbLib"));
    setCentralWidget(m_browser);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(true);
    setStatusBar(status);

    connect(back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    connect(search, &QToolButton::clicked, this, &TfmViewLib::openFind);
    connect(catalogue, &QToolButton::clicked, this, &TfmViewLib::goToCatalogue);
    connect(index, &QToolButton::clicked, this, &TfmViewLib::goToDocumentIndex);
    connect(m_browser, &LibBrowser::statusTextChanged, status, [status](const QString& text) {
        if (text.isEmpty())
            status->clearMessage();
        else
            status->showMessage(text);
    });
    ViewerWindow::centreOnScreen(this);
}

TfmViewLib::TfmViewLib(AppContext& ctx, QWidget* owner) : TfmViewLib(owner) {
    m_ctx = &ctx;
}

QToolButton* TfmViewLib::addButton(const char* name, const QString& hint, const QIcon& icon) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setText(hint);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

TfmViewLib* TfmViewLib::instance(AppContext& ctx, QWidget* owner) {
    if (auto* viewer = qobject_cast<TfmViewLib*>(ctx.LibViewer.data()))
        return viewer;
    auto* viewer = new TfmViewLib(ctx, ViewerWindow::ownerOf(owner));
    ctx.LibViewer = viewer;
    return viewer;
}

void TfmViewLib::navigate(const QUrl& url) {
    m_browser->setSource(url, QTextDocument::HtmlResource);
}

void TfmViewLib::openFile(const QString& file, const QString& anchor) {
    QUrl url = LibraryRef::resolve(QString(), file, false).url;
    if (!anchor.isEmpty())
        url.setFragment(anchor, QUrl::DecodedMode);
    navigate(url);
}

QString TfmViewLib::currentFile() const {
    return m_browser->source().toLocalFile();
}

void TfmViewLib::openFind() {
    if (!m_find)
        m_find = new FindInPageDialog(m_browser, this);
    ViewerWindow::bringToFront(m_find);
}

void TfmViewLib::goToCatalogue() {
    if (m_ctx)
        navigate(LibraryRef::resolve(QString(), m_ctx->LibIndexFile, false).url);
}

void TfmViewLib::goToDocumentIndex() {
    navigate(QUrl(LibraryRef::documentIndexUrl(m_browser->source().toString())));
}

LibOpenOptions LibOpenOptions::catalogue() {
    LibOpenOptions o;
    o.missingMessage = QStringLiteral("Файл каталога библиотеки не найден");
    o.splitAnchor = false;
    o.relativeToLibrary = false;
    return o;
}

LibOpenOptions LibOpenOptions::document() {
    LibOpenOptions o;
    o.splitAnchor = false;
    return o;
}

LibOpenOptions LibOpenOptions::questionEditor() {
    LibOpenOptions o;
    o.onlyFocusOpenWindow = true;
    return o;
}

LibOpenOptions LibOpenOptions::pathDialog() {
    LibOpenOptions o;
    o.missingMessage = QStringLiteral("Файл оглавления библиотеки не найден");
    o.splitAnchor = false;
    o.relativeToLibrary = false;
    o.normalSize = true;
    return o;
}

TfmViewLib* openAtReference(AppContext& ctx, const QString& reference, QWidget* opener,
                            const LibOpenOptions& options) {
    if (options.onlyFocusOpenWindow) {
        if (auto* open = qobject_cast<TfmViewLib*>(ctx.LibViewer.data())) {
            ViewerWindow::bringToFront(open, options.normalSize);
            open->browser()->setFocus();
            return open;
        }
    }
    const LibraryRef::Target target = LibraryRef::resolve(options.relativeToLibrary ? ctx.LibDir : QString(),
                                                          reference, options.splitAnchor);
    if (!target.exists) {
        ctx.messages().error(QStringLiteral("Ошибка"), options.missingMessage);
        return nullptr;
    }
    TfmViewLib* viewer = TfmViewLib::instance(ctx, opener);
    viewer->navigate(target.url);
    ViewerWindow::bringToFront(viewer, options.normalSize);
    return viewer;
}

TfmViewLib* openAtReference(AppContext& ctx, const QString& reference, QWidget* opener,
                            const QString& missingMessage, bool splitAnchor) {
    LibOpenOptions options;
    options.missingMessage = missingMessage;
    options.splitAnchor = splitAnchor;
    return openAtReference(ctx, reference, opener, options);
}
