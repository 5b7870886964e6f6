/*
 * Builds the library browser window around a LibBrowser and a LibToolBar, keeps one per program
 * through the context's LibViewer, and provides openAtReference for callers. The tool bar handles
 * back, forward, find and document index itself. Only the catalogue request comes back to the
 * window, which needs the context to know the catalogue file. LibOpenOptions presets choose how a
 * reference is resolved and what a missing file says. openAtReference checks the file before it
 * creates or touches any window.
 */
#include "TfmViewLib.h"

#include "AppContext.h"
#include "LibBrowser.h"
#include "LibToolBar.h"
#include "LibraryRef.h"
#include "MessageService.h"
#include "ViewerWindow.h"

#include <QStatusBar>
#include <QUrl>

namespace {
const QString kCaption = QStringLiteral("Библиотека");
}

TfmViewLib::TfmViewLib(QWidget* owner) : QMainWindow(owner, Qt::Window) {
    setObjectName(QStringLiteral("fmViewLib"));
    // Closing deletes the window along with its child widgets.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    resize(870, 640);

    m_browser = new LibBrowser(this);
    m_browser->setObjectName(QStringLiteral("wbLib"));
    setCentralWidget(m_browser);
    m_tools = new LibToolBar(m_browser, this);
    addToolBar(m_tools);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(true);
    setStatusBar(status);

    connect(m_tools, &LibToolBar::catalogueRequested, this, &TfmViewLib::goToCatalogue);
    // Empty text clears the message rather than showing an empty one.
    connect(m_browser, &LibBrowser::statusTextChanged, status, [status](const QString& text) {
        if (text.isEmpty())
            status->clearMessage();
        else
            status->showMessage(text);
    });
    ViewerWindow::centreOnScreen(this);
}

// The delegated constructor builds everything; only the context pointer is added, and
// goToCatalogue depends on it.
TfmViewLib::TfmViewLib(AppContext& ctx, QWidget* owner) : TfmViewLib(owner) {
    m_ctx = &ctx;
}

TfmViewLib* TfmViewLib::instance(AppContext& ctx, QWidget* owner) {
    // A new browser is made only when LibViewer yields no TfmViewLib.
    if (auto* viewer = qobject_cast<TfmViewLib*>(ctx.LibViewer.data()))
        return viewer;
    // The owner is the window that ViewerWindow::ownerOf finds for the opener, not the opener
    // widget itself.
    auto* viewer = new TfmViewLib(ctx, ViewerWindow::ownerOf(owner));
    ctx.LibViewer = viewer;
    return viewer;
}

void TfmViewLib::navigate(const QUrl& url) {
    m_browser->setSource(url, QTextDocument::HtmlResource);
}

void TfmViewLib::openFile(const QString& file, const QString& anchor) {
    // An empty library folder makes `file` a full path. With splitAnchor false, a "#" in the file
    // name stays part of the file, since the anchor is passed separately.
    QUrl url = LibraryRef::resolve(QString(), file, false).url;
    if (!anchor.isEmpty())
        url.setFragment(anchor, QUrl::DecodedMode);
    navigate(url);
}

QString TfmViewLib::currentFile() const {
    // source holds the address after LibBrowser has mapped it, so this is the spelling found on
    // disk.
    return m_browser->source().toLocalFile();
}

void TfmViewLib::openFind() {
    m_tools->openFind();
}

FindInPageDialog* TfmViewLib::findDialog() const {
    return m_tools->findDialog();
}

void TfmViewLib::goToCatalogue() {
    // A window built without a context ignores the catalogue button.
    if (m_ctx)
        navigate(LibraryRef::resolve(QString(), m_ctx->LibIndexFile, false).url);
}

void TfmViewLib::goToDocumentIndex() {
    m_tools->goToDocumentIndex();
}

LibOpenOptions LibOpenOptions::catalogue() {
    LibOpenOptions o;
    o.missingMessage = QStringLiteral("Файл каталога библиотеки не найден");
    // The catalogue string is a full path that names the file as a whole.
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
    // The other fields keep their defaults: the reference is relative to the library and split at
    // "#".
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
    // With an open browser the reference is not resolved at all, so a missing file is not reported
    // here.
    if (options.onlyFocusOpenWindow) {
        if (auto* open = qobject_cast<TfmViewLib*>(ctx.LibViewer.data())) {
            ViewerWindow::bringToFront(open, options.normalSize);
            open->browser()->setFocus();
            return open;
        }
    }
    const LibraryRef::Target target = LibraryRef::resolve(options.relativeToLibrary ? ctx.LibDir : QString(),
                                                          reference, options.splitAnchor);
    // The file is checked before instance is called, so a missing file neither creates nor moves a
    // browser.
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
    // Starts from the default options, so the reference stays relative to the library folder and
    // no window is only focused.
    LibOpenOptions options;
    options.missingMessage = missingMessage;
    options.splitAnchor = splitAnchor;
    return openAtReference(ctx, reference, opener, options);
}
