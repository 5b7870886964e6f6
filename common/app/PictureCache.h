#pragma once
#include <QByteArray>
#include <QString>

class MessageService;

// The picture cache: the folder TmpDir/Pict where question pictures are written to be shown. It is a
// write-once store keyed by file name: a file is written only when absent and never overwritten while
// the program runs; the main window empties the folder when it closes.
namespace PictureCache {

// Deletes every file of the cache folder; each file that cannot be deleted is reported once and
// left in place. The folder itself stays. A missing folder is not an error.
void clear(const QString& cacheDir, MessageService& messages);

// The cache file of a question: its code in decimal followed by PICTFILE as stored ("123" + ".png").
// The level is not part of the name.
QString fileName(int questCode, const QString& pictFile);
QString filePath(const QString& cacheDir, int questCode, const QString& pictFile);

// The outcome of putting a picture into the cache.
struct Stored {
    QString file;         // the cache file
    bool written = false; // the file was written now (false: it was there already, or writing failed)
    QString error;        // why the file could not be written; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Creates the cache folder when needed and writes `body` into the question's cache file unless a file
// of that name exists; an existing file is left as it is, even if `body` differs.
Stored store(const QString& cacheDir, int questCode, const QString& pictFile, const QByteArray& body);

// How the question editor shows the picture of the question being edited.
enum class EditorRoute {
    Nothing, // no picture
    Memory,  // the four common types are shown from the bytes being edited
    Cache,   // any other type goes through the cache, under the upper-cased extension
};
struct EditorChoice {
    EditorRoute route = EditorRoute::Nothing;
    QString pictFile; // PICTFILE upper-cased
};
EditorChoice editorRoute(const QString& pictFile);

} // namespace PictureCache
