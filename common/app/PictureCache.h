#pragma once
#include <QString>

class MessageService;

namespace PictureCache {
// Deletes every file of the cache folder; each file that cannot be deleted is reported once and
// left in place. The folder itself stays. A missing folder is not an error.
void clear(const QString& cacheDir, MessageService& messages);
} // namespace PictureCache
