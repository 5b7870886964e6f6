#pragma once
#include <QByteArray>
#include <QString>

class AppContext;
class QWidget;
class TfmViewPict;

// Showing a question's picture (PICTFILE, PICTBODY of QUEST or PROTQUEST) in the program's picture
// viewer for the window `opener`. Each routine creates the viewer when there is none (owned by the
// opener's window), shows the picture and brings the viewer to the front; each returns the viewer, or
// null when it showed nothing.
namespace QuestionPicture {

// Through the picture cache: nothing for an empty PICTFILE; otherwise the cache file is written unless
// it exists (a failure is reported and nothing is shown) and then shown.
TfmViewPict* showFromCache(AppContext& ctx, int questCode, const QString& pictFile,
                           const QByteArray& pictBody, QWidget* opener);

// The bytes themselves; no file is written.
TfmViewPict* showFromMemory(AppContext& ctx, const QByteArray& pictBody, QWidget* opener);

// The question editor's choice (PictureCache::editorRoute): the four common types from memory, any
// other through the cache under the upper-cased extension, nothing without a picture.
TfmViewPict* showForEditor(AppContext& ctx, int questCode, const QString& pictFile,
                           const QByteArray& pictBody, QWidget* opener);

// The testing window: the cache file written when the test was composed; "Рисунок не найден" when it
// is not there.
TfmViewPict* showComposed(AppContext& ctx, int questCode, const QString& pictFile, QWidget* opener);

} // namespace QuestionPicture
