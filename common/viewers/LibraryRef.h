#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

// Library references and library addresses. A reference is stored as Windows wrote it: a path relative
// to the library folder with backslashes, optionally followed by "#" and an anchor. Every path of the
// library goes through findPath, so the library works on a case-sensitive file system although its
// pages and the stored references do not agree on letter case.
namespace LibraryRef {

// Where a reference points on this computer.
struct Target {
    QString file;        // the file part as a local path, spelled as on disk where it exists
    QString anchor;      // the text after the first "#"; empty when there is none
    bool exists = false; // the file part is an existing file
    QUrl url;            // what the browser is given: the file's URL with the anchor as its fragment
};

// Resolves `reference` against `libDir`; a leading separator in the reference is tolerated. With an
// empty `libDir` the reference is a full path itself. With `splitAnchor` false the whole reference is
// the file part, "#" included.
Target resolve(const QString& libDir, const QString& reference, bool splitAnchor = true);

// The existing file or folder that `path` names when letter case is ignored, found component by
// component (an exact spelling wins). Backslashes count as separators and ".." is folded. When some
// component has no match the cleaned path is returned as it is.
QString findPath(const QString& path);

// A local file URL made to point at the file on this computer: backslashes inside the path become
// separators, ".." is folded and letter case is found; the fragment is kept. Other URLs are returned
// unchanged.
QUrl localUrl(const QUrl& url);

// The anchor names of an HTML page in document order, each once: the names of <a name=...> and the
// ids of any element. Links to anchors (href="#x") are not anchors.
QStringList anchorsInOrder(const QString& html);

// The table of contents of the document shown at `url`: the URL cut after its last "/" (kept whole
// when it has none) followed by "Index.htm".
QString documentIndexUrl(const QString& url);

} // namespace LibraryRef
