/*
 * Turns the local file address of a page shown from the library into the link a question keeps,
 * with the path inside the folder coming from docFileFor, and sets or drops the anchor of such a
 * link.
 */
#include "bankcraft/core/LibraryLink.h"

#include "bankcraft/core/LibraryFile.h"

#include <QFileInfo>
#include <QUrl>

namespace bankcraft::LibraryLink {

std::optional<QString> pageLink(const QString& libDir, const QUrl& location) {
    // The local file of a file address has its "%20" turned back into spaces already.
    const QString file = location.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery).toLocalFile();
    if (!location.isLocalFile() || !QFileInfo(file).isFile())
        return std::nullopt;
    return docFileFor(libDir, file);
}

QString withAnchor(const QString& link, const QString& anchor) {
    // Field 0 ends at the first "#": "doc\\p.htm#old" gives "doc\\p.htm", and a link without "#"
    // comes back whole.
    const QString page = link.section(u'#', 0, 0);
    return anchor.isEmpty() ? page : page + u'#' + anchor;
}

QString pageOutsideText(const QString& libDir) {
    return QStringLiteral("Файл должен находиться в каталоге\r\n%1\r\nили в его подкаталогах.").arg(libDir);
}

} // namespace bankcraft::LibraryLink
