/*
 * A top-level window for choosing a library page, and optionally an anchor on it, for a question's
 * library link. A navigation with parsing on stores the page's local path and its library link,
 * then fills the tag list with the page's anchors. Clicks on tags and "В начало" move within that
 * page without parsing, so the list and stored page stay. "Выбрать" emits `linkChosen` only for a
 * library page and a question that may be written.
 */
#include "bankcraft/ui/TfmSelectLibFile.h"

#include "bankcraft/core/LibraryLink.h"

#include "LibBrowser.h"
#include "LibToolBar.h"
#include "LibraryRef.h"
#include "QtMessageService.h"
#include "ViewerWindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

namespace bankcraft {

namespace {

const QString kAttention = QStringLiteral("Внимание");

// Creates a named button and adds it to the button bar in call order.
QPushButton* addButton(QWidget* parent, QBoxLayout* bar, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    bar->addWidget(button);
    return button;
}

} // namespace

TfmSelectLibFile::TfmSelectLibFile(const QString& libDir, const QString& libIndexFile, QWidget* parent,
                                   MessageService* messages)
    : QWidget(parent, Qt::Window), m_libDir(libDir), m_libIndexFile(libIndexFile), m_messages(messages) {
    setObjectName(QStringLiteral("fmSelectLibFile"));
    // Closing, whether by "Выход" or Escape, frees the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Выбор раздела в документе"));
    resize(900, 640);

    m_browser = new LibBrowser(this);
    m_browser->setObjectName(QStringLiteral("wbLib"));
    auto* tools = new LibToolBar(m_browser, this);
    m_tags = new QListWidget(this);
    m_tags->setObjectName(QStringLiteral("lbTags"));
    m_tags->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tags);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 720});

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton* select = addButton(this, bottom, "bSelect", QStringLiteral("Выбрать"));
    QPushButton* toTop = addButton(this, bottom, "bNoSelect", QStringLiteral("В начало"));
    QPushButton* exit = addButton(this, bottom, "bExit", QStringLiteral("Выход"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    connect(m_browser, &QTextBrowser::sourceChanged, this, &TfmSelectLibFile::pageLoaded);
    connect(m_tags, &QListWidget::itemClicked, this, &TfmSelectLibFile::anchorClicked);
    connect(m_tags, &QListWidget::itemActivated, this, &TfmSelectLibFile::anchorClicked);
    connect(tools, &LibToolBar::catalogueRequested, this, &TfmSelectLibFile::goToCatalogue);
    connect(select, &QPushButton::clicked, this, &TfmSelectLibFile::selectClicked);
    connect(toTop, &QPushButton::clicked, this, &TfmSelectLibFile::toTopClicked);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    ViewerWindow::placeBeside(this, parent);
}

// Without a given service, one function-local `QtMessageService` is used; it is shared by every
// instance.
MessageService& TfmSelectLibFile::messages() const {
    static QtMessageService boxes;
    return m_messages ? *m_messages : boxes;
}

// The path is resolved without the library directory. A leading '#' is stripped, so "#sec2"
// becomes the fragment "sec2". The page is parsed, which refills the tags.
void TfmSelectLibFile::openPage(const QString& pagePath, const QString& oldAnchor) {
    QUrl url = LibraryRef::resolve(QString(), pagePath, false).url;
    const QString anchor = oldAnchor.startsWith(u'#') ? oldAnchor.mid(1) : oldAnchor;
    if (!anchor.isEmpty())
        url.setFragment(anchor, QUrl::DecodedMode);
    navigate(url, true);
    ViewerWindow::bringToFront(this);
}

void TfmSelectLibFile::followQuestion(const QString& helpFile, bool writable) {
    // `m_writable` is stored even when there is no help file, because `selectClicked` checks it
    // later.
    m_writable = writable;
    if (helpFile.isEmpty())
        return;
    const QUrl target = LibraryRef::resolve(m_libDir, helpFile).url;
    // Only a target that `pageLink` recognises as a library page is opened.
    if (LibraryLink::pageLink(m_libDir, target))
        navigate(target, true);
}

void TfmSelectLibFile::navigate(const QUrl& url, bool parsePage) {
    // Read by `pageLoaded`, which `setSource` reaches through `sourceChanged` before this call
    // returns.
    m_parseOnLoad = parsePage;
    m_browser->setSource(url, QTextDocument::HtmlResource);
    // The browser loads at once; whatever comes next (a link, the history) is a page of its own.
    m_parseOnLoad = true;
}

void TfmSelectLibFile::pageLoaded(const QUrl& location) {
    if (!m_parseOnLoad)
        return;
    // The fragment is dropped, so the stored page and link never carry an anchor. A page that is
    // not a local file leaves `m_page` empty, which disables tag jumps and "В начало".
    const QUrl page = location.adjusted(QUrl::RemoveFragment);
    m_page = page.isLocalFile() ? page.toLocalFile() : QString();
    m_link = LibraryLink::pageLink(m_libDir, page);
    m_tags->clear();
    // The anchors are taken from the page's HTML, loaded again through the browser.
    const QString html = m_browser->loadResource(QTextDocument::HtmlResource, page).toString();
    m_tags->addItems(LibraryRef::anchorsInOrder(html));
}

void TfmSelectLibFile::anchorClicked(QListWidgetItem* item) {
    if (!item || m_page.isEmpty())
        return;
    QUrl url = QUrl::fromLocalFile(m_page);
    url.setFragment(item->text(), QUrl::DecodedMode);
    // Opened without parsing, so the tag list and its selection stay as they are.
    navigate(url, false);
}

void TfmSelectLibFile::selectClicked() {
    // Without a link, the message tells an existing file outside the library apart from a file
    // that was not found.
    if (!m_link) {
        if (QFileInfo(m_page).isFile())
            messages().information(kAttention, LibraryLink::pageOutsideText(m_libDir));
        else
            messages().error(QStringLiteral("Ошибка"), QStringLiteral("Файл библиотеки не найден"));
        return;
    }
    if (!m_writable) {
        messages().information(kAttention, QStringLiteral("Тестовое задание относится к более низкому уровню "
                                                          "доступа и не может быть изменено.\r\n"
                                                          "Ссылка на библиотеку не записана."));
        return;
    }
    const QList<QListWidgetItem*> selected = m_tags->selectedItems();
    // The selected tag becomes the anchor; with no tag selected, the link points to the page
    // itself.
    emit linkChosen(
        LibraryLink::withAnchor(*m_link, selected.isEmpty() ? QString() : selected.first()->text()));
}

void TfmSelectLibFile::toTopClicked() {
    // With the selection cleared, a later "Выбрать" links to the page without an anchor.
    m_tags->clearSelection();
    m_tags->setCurrentItem(nullptr);
    if (!m_page.isEmpty())
        navigate(QUrl::fromLocalFile(m_page), false);
}

void TfmSelectLibFile::goToCatalogue() {
    // The index file is resolved like `openPage`'s path and parsed, so the tags list the
    // catalogue's anchors.
    navigate(LibraryRef::resolve(QString(), m_libIndexFile, false).url, true);
}

} // namespace bankcraft
