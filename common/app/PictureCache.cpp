#include "PictureCache.h"

#include "MessageService.h"

#include <QDir>
#include <QFile>

namespace PictureCache {

void clear(const QString& cacheDir, MessageService& messages) {
    const QDir dir(cacheDir);
    if (!dir.exists())
        return;
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (!QFile::remove(e.absoluteFilePath()))
            messages.information(QStringLiteral("Внимание"),
                                 QStringLiteral("Невозможно удалить временный файл ") + QStringLiteral("\r\n") +
                                     e.fileName());
    }
}

} // namespace PictureCache
