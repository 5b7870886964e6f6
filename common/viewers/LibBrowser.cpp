/*
 * Extends QTextBrowser for the library. Every address it navigates to is mapped to the file on
 * disk before loading. Local pages and style sheets are decoded through LibPage, while other
 * resources pass through as raw bytes. Hovered links are turned into a status text that is
 * signalled only when it changes.
 */
#include "LibBrowser.h"

#include "LibPage.h"
#include "LibraryRef.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

namespace {
QString missingPage(const QString& file) {
    return QStringLiteral("<html><body><h3>Страница не найдена</h3><p>%1</p></body></html>")
        .arg(QDir::toNativeSeparators(file).toHtmlEscaped());
}
} // namespace

LibBrowser::LibBrowser(QWidget* parent) : QTextBrowser(parent) {
    // Links to the web leave the library for the desktop's own browser.
    setOpenExternalLinks(true);
    connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this, &LibBrowser::setStatusText);
}

void LibBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    QUrl url = name;
    // A relative link is resolved against the page now shown before it is mapped. Before the first
    // page, it is passed on as given.
    if (url.isRelative() && source().isValid())
        url = source().resolved(url);
    QTextBrowser::doSetSource(LibraryRef::localUrl(url), type);
}

QVariant LibBrowser::loadResource(int type, const QUrl& name) {
    // Addresses that are not local files fall back to QTextBrowser's own loading.
    if (!name.isLocalFile())
        return QTextBrowser::loadResource(type, name);
    const QString file = LibraryRef::findPath(name.toLocalFile());
    QFile f(file);
    const bool page = type == QTextDocument::HtmlResource;
    // A missing page shows the error page naming the file. A missing image or style sheet gives an
    // empty QVariant.
    if (!f.open(QIODevice::ReadOnly))
        return page ? QVariant(missingPage(file)) : QVariant();
    const QByteArray bytes = f.readAll();
    if (page || type == QTextDocument::StyleSheetResource)
        return LibPage::decode(bytes);
    return bytes;
}

void LibBrowser::setStatusText(const QUrl& link) {
    const QString text = link.isEmpty() ? QString() : LibraryRef::localUrl(link).toString();
    // Moving over the same link again emits nothing.
    if (text == m_statusText)
        return;
    m_statusText = text;
    emit statusTextChanged(text);
}
