/*
 * Keeps question pictures as files in one cache folder. store writes a picture under a name built
 * from the question code and PICTFILE, and only when no file of that name exists. filePath gives
 * readers the same name, and clear empties the folder. editorRoute decides from PICTFILE alone
 * whether the question editor needs the cache at all.
 */
#include "PictureCache.h"

#include "MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PictureCache {

void clear(const QString& cacheDir, MessageService& messages) {
    const QDir dir(cacheDir);
    if (!dir.exists())
        return;
    // Hidden and system entries are listed as well, so the folder really empties. Each removal
    // that fails is reported by file name only.
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (!QFile::remove(e.absoluteFilePath()))
            messages.information(QStringLiteral("Внимание"),
                                 QStringLiteral("Невозможно удалить временный файл ") +
                                     QStringLiteral("\r\n") + e.fileName());
    }
}

QString fileName(int questCode, const QString& pictFile) {
    // No separator is added, because PICTFILE carries its own dot: code 123 and ".png" give
    // "123.png".
    return QString::number(questCode) + pictFile;
}

QString filePath(const QString& cacheDir, int questCode, const QString& pictFile) {
    return QDir(cacheDir).filePath(fileName(questCode, pictFile));
}

Stored store(const QString& cacheDir, int questCode, const QString& pictFile, const QByteArray& body) {
    Stored stored;
    stored.file = filePath(cacheDir, questCode, pictFile);
    if (QFileInfo::exists(stored.file))
        return stored;
    // A folder that cannot be made shows in the file's own error below, which gives the reason.
    QDir().mkpath(cacheDir);
    QFile file(stored.file);
    // NewOnly keeps the store write-once even when two windows race for the same file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // The open also fails when another writer created the file between the check above and
        // this open. Then the file is there and counts as stored, with no error.
        if (QFileInfo::exists(stored.file))
            return stored;
        stored.error = QStringLiteral("Невозможно создать файл \"%1\".\r\n%2")
                           .arg(QDir::toNativeSeparators(stored.file), file.errorString());
        return stored;
    }
    // A short write and a failed flush are both treated as failure.
    if (file.write(body) != body.size() || !file.flush()) {
        stored.error = QStringLiteral("Невозможно записать файл \"%1\".\r\n%2")
                           .arg(QDir::toNativeSeparators(stored.file), file.errorString());
        // A partial file would be taken for the picture from now on.
        file.remove();
        return stored;
    }
    stored.written = true;
    return stored;
}

EditorChoice editorRoute(const QString& pictFile) {
    EditorChoice choice;
    // Upper-casing makes ".png" and ".PNG" match the list below and names the cache file
    // consistently.
    choice.pictFile = pictFile.toUpper();
    if (choice.pictFile.isEmpty())
        return choice;
    static const QStringList common = {QStringLiteral(".JPG"), QStringLiteral(".BMP"), QStringLiteral(".GIF"),
                                       QStringLiteral(".PNG")};
    // For example ".tif" is not in the list, so it goes through the cache; ".png" is shown from
    // memory.
    choice.route = common.contains(choice.pictFile) ? EditorRoute::Memory : EditorRoute::Cache;
    return choice;
}

} // namespace PictureCache
