/*
 * Maps a file chosen on disk to its page path inside the library folder, and gives the refusal
 * text for a file outside it.
 */
#include "bankcraft/core/LibraryFile.h"

#include <QDir>
#include <QFileInfo>

namespace bankcraft {

namespace {

QString realPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a file that does not exist, so the cleaned absolute path
    // stands in.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

std::optional<QString> docFileFor(const QString& libDir, const QString& chosenFile) {
    if (libDir.isEmpty() || chosenFile.isEmpty())
        return std::nullopt;
    QString folder = realPath(libDir);
    // The trailing slash keeps "LIB2/x" from matching the prefix "LIB".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString file = realPath(chosenFile);
    // The folder itself is refused by the size check. Library "C:/LIB" and file "C:/LIB/a/b.doc"
    // give "a\b.doc".
    if (file.size() <= folder.size() || !file.startsWith(folder, Qt::CaseInsensitive))
        return std::nullopt;
    return file.mid(folder.size()).replace(u'/', u'\\');
}

QString outsideLibraryText(const QString& libDir) {
    return QStringLiteral("Файл библиотеки должен находиться в каталоге\r\n") + libDir +
           QStringLiteral("\r\nили его подкаталогах.\r\n(настроить путь можно из главного меню программы: "
                          "\"Настройки --> Библиотека\"");
}

} // namespace bankcraft
