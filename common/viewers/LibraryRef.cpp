/*
 * Turns library references and addresses written for Windows into paths on this file system, and
 * reads anchor names out of pages. findPath does most of the work: it cleans a path and, when that
 * path does not exist, rebuilds it folder by folder with case-insensitive directory lookups.
 * resolve and localUrl both pass through findPath before they build file URLs. anchorsInOrder
 * scans tags and attributes with regular expressions, and documentIndexUrl is plain string
 * cutting.
 */
#include "LibraryRef.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace LibraryRef {

namespace {

QString withSlashes(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString joined(const QString& dir, const QString& name) {
    if (dir.isEmpty())
        return name;
    // Avoids a doubled separator after the root, so "/" and "x" give "/x".
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// The entry of `dir` spelled like `name` but for letter case; empty when there is none.
QString entryIgnoringCase(const QString& dir, const QString& name) {
    // An empty dir means the current folder. Entries are sorted by name, so when several differ
    // only in case, the first in that order wins.
    const QStringList entries =
        QDir(dir.isEmpty() ? QStringLiteral(".") : dir)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

QString decodeEntities(QString text) {
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

QString findPath(const QString& path) {
    const QString clean = QDir::cleanPath(withSlashes(path));
    // An exact existing spelling is returned without listing any folder; an empty path stays
    // empty.
    if (clean.isEmpty() || QFileInfo::exists(clean))
        return clean;
    const bool absolute = clean.startsWith(QLatin1Char('/'));
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = absolute ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        QString next = joined(found, part);
        // A component keeps its exact spelling when that exists and is looked up by case only
        // otherwise. For example, "/lib/DOCS/a.HTM" with folder "docs" holding "A.htm" becomes
        // "/lib/docs/A.htm".
        if (!QFileInfo::exists(next)) {
            const QString entry = entryIgnoringCase(found, part);
            // Giving up returns the whole cleaned input, not the part matched so far.
            if (entry.isEmpty())
                return clean;
            next = joined(found, entry);
        }
        found = next;
    }
    return found;
}

Target resolve(const QString& libDir, const QString& reference, bool splitAnchor) {
    Target target;
    QString filePart = reference;
    // Only the first "#" splits: "a.htm#x#y" gives file "a.htm" and anchor "x#y".
    const qsizetype hash = splitAnchor ? reference.indexOf(QLatin1Char('#')) : -1;
    if (hash >= 0) {
        filePart = reference.left(hash);
        target.anchor = reference.mid(hash + 1);
    }
    // cleanPath folds the doubled separator of a reference that starts with a backslash.
    const QString full = libDir.isEmpty() ? filePart : libDir + QLatin1Char('/') + withSlashes(filePart);
    // With an empty libDir the backslashes are left in filePart; findPath converts them itself.
    target.file = findPath(full);
    target.exists = QFileInfo(target.file).isFile();
    // absoluteFilePath makes a relative result absolute against the working folder before it
    // becomes a file URL.
    target.url = QUrl::fromLocalFile(QFileInfo(target.file).absoluteFilePath());
    if (!target.anchor.isEmpty())
        target.url.setFragment(target.anchor, QUrl::DecodedMode);
    return target;
}

QUrl localUrl(const QUrl& url) {
    if (!url.isLocalFile())
        return url;
    QUrl local = QUrl::fromLocalFile(findPath(url.toLocalFile()));
    if (url.hasFragment())
        local.setFragment(url.fragment(QUrl::FullyDecoded), QUrl::DecodedMode);
    return local;
}

QStringList anchorsInOrder(const QString& html) {
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // A tag with its attributes; quoted values may hold ">".
    static const QRegularExpression tag(
        QStringLiteral("<([A-Za-z][A-Za-z0-9:-]*)((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"));
    // One attribute at a time, so that text inside a quoted value is never taken for an attribute.
    static const QRegularExpression attribute(
        QStringLiteral("([^\\s=/>\"']+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+)))?"));

    QString text = html;
    // Comments go first, so anchors inside commented-out markup are not collected.
    text.remove(comment);
    QStringList names;
    QSet<QString> seen;
    auto it = tag.globalMatch(text);
    while (it.hasNext()) {
        const auto t = it.next();
        // "name" counts only on <a>, while "id" counts on any tag.
        const bool isLink = t.captured(1).compare(QLatin1String("a"), Qt::CaseInsensitive) == 0;
        auto attrs = attribute.globalMatch(t.captured(2));
        while (attrs.hasNext()) {
            const auto a = attrs.next();
            const QString key = a.captured(1);
            const bool isAnchor = key.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 ||
                                  (isLink && key.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0);
            if (!isAnchor)
                continue;
            // At most one of the three value groups (double-quoted, single-quoted, bare) matches,
            // so joining them gives that value. An attribute without a value gives empty text and
            // is skipped.
            const QString value = decodeEntities(a.captured(2) + a.captured(3) + a.captured(4));
            // The set drops repeats while the list keeps the order of first occurrence.
            if (!value.isEmpty() && !seen.contains(value)) {
                seen.insert(value);
                names << value;
            }
        }
    }
    return names;
}

QString documentIndexUrl(const QString& url) {
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    return (slash >= 0 ? url.left(slash + 1) : url) + QStringLiteral("Index.htm");
}

} // namespace LibraryRef
