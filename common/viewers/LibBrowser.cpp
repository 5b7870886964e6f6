#include "LibBrowser.h"

#include "Cp1251.h"

#include <QFile>
#include <QTextDocument>

LibBrowser::LibBrowser(QWidget* parent) : QTextBrowser(parent) {
    // Links to the web leave the library for the desktop's own browser.
    setOpenExternalLinks(true);
}

QVariant LibBrowser::loadResource(int type, const QUrl& name) {
    const bool text = type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource;
    if (!text || !name.isLocalFile())
        return QTextBrowser::loadResource(type, name);
    QFile f(name.toLocalFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return cp1251::toUnicode(f.readAll());
}
