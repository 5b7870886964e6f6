/*
 * Routes a question's picture to the program's picture viewer in one of four ways: through a file
 * written to the picture cache, straight from the bytes, by the editor's choice between these two,
 * or from a cache file prepared earlier. Each way that shows a picture ends in present, which
 * places a hidden viewer beside the opener and brings it forward. Problems are reported through
 * the context's message service under the caption "Ошибка".
 */
#include "QuestionPicture.h"

#include "AppContext.h"
#include "MessageService.h"
#include "PictureCache.h"
#include "TfmViewPict.h"
#include "ViewerWindow.h"

#include <QFileInfo>

namespace QuestionPicture {

namespace {
const QString kError = QStringLiteral("Ошибка");

// A viewer that is not on the screen yet opens beside the window that asked, so that it does not
// cover the question; one the user has placed stays where it is.
void present(TfmViewPict* viewer, QWidget* opener) {
    // Checked before bringToFront, which would make the viewer visible.
    if (!viewer->isVisible())
        ViewerWindow::placeBeside(viewer, opener);
    ViewerWindow::bringToFront(viewer);
}

TfmViewPict* showFile(AppContext& ctx, const QString& file, QWidget* opener) {
    TfmViewPict* viewer = TfmViewPict::instance(ctx, opener);
    viewer->openFile(file);
    present(viewer, opener);
    return viewer;
}
} // namespace

TfmViewPict* showFromCache(AppContext& ctx, int questCode, const QString& pictFile,
                           const QByteArray& pictBody, QWidget* opener) {
    // Without a file name there is nothing to store under, so nothing is written or shown.
    if (pictFile.isEmpty())
        return nullptr;
    const PictureCache::Stored stored =
        PictureCache::store(ctx.pictureCacheDir(), questCode, pictFile, pictBody);
    // On a failed store, no viewer is created or touched.
    if (!stored.ok()) {
        ctx.messages().error(kError, stored.error);
        return nullptr;
    }
    return showFile(ctx, stored.file, opener);
}

TfmViewPict* showFromMemory(AppContext& ctx, const QByteArray& pictBody, QWidget* opener) {
    TfmViewPict* viewer = TfmViewPict::instance(ctx, opener);
    viewer->openBytes(pictBody);
    present(viewer, opener);
    return viewer;
}

TfmViewPict* showForEditor(AppContext& ctx, int questCode, const QString& pictFile,
                           const QByteArray& pictBody, QWidget* opener) {
    // The route may change the file name, so the cache route uses choice.pictFile rather than the
    // caller's pictFile.
    const PictureCache::EditorChoice choice = PictureCache::editorRoute(pictFile);
    switch (choice.route) {
    case PictureCache::EditorRoute::Nothing:
        return nullptr;
    case PictureCache::EditorRoute::Memory:
        return showFromMemory(ctx, pictBody, opener);
    case PictureCache::EditorRoute::Cache:
        return showFromCache(ctx, questCode, choice.pictFile, pictBody, opener);
    }
    // Reached only for a route value outside the three handled cases.
    return nullptr;
}

TfmViewPict* showComposed(AppContext& ctx, int questCode, const QString& pictFile, QWidget* opener) {
    const QString file = PictureCache::filePath(ctx.pictureCacheDir(), questCode, pictFile);
    // Only a file already in the cache is shown; nothing is written here.
    if (!QFileInfo(file).isFile()) {
        ctx.messages().error(kError, QStringLiteral("Рисунок не найден"));
        return nullptr;
    }
    return showFile(ctx, file, opener);
}

} // namespace QuestionPicture
