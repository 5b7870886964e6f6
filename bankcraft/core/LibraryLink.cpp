#include "bankcraft/core/LibraryLink.h"

#include "bankcraft/core/LibraryFile.h"

#include <QUrl>

namespace bankcraft::LibraryLink {

std::optional<QString> pageLink(const QString& libDir, const QUrl& location) {
    if (!location.isLocalFile())
        return std::nullopt;
    // The local file of a file address has its "%20" turned back into spaces already.
    return docFileFor(libDir, location.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery).toLocalFile());
}

QString withAnchor(const QString& link, const QString& anchor) {
    const QString page = link.section(u'#', 0, 0);
    return anchor.isEmpty() ? page : page + u'#' + anchor;
}

QString pageOutsideText(const QString& libDir) {
    return QStringLiteral("Файл должен находиться в каталоге\r\n%1\r\nили в его подкаталогах.").arg(libDir);
}

} // namespace bankcraft::LibraryLink
