#pragma once
#include <QString>
#include <optional>

class QUrl;

namespace bankcraft {

// The library link a question keeps in HELPFILE: the page's path inside the library folder with
// backslashes, optionally followed by "#" and an anchor of that page.
namespace LibraryLink {

// The link of the page shown at `location` (a local file address; its anchor does not count): the
// page's path inside `libDir`, spaces as they are. Nothing for a page outside the folder and its
// subfolders, where whole folder names are compared ("LIB2" beside "LIB" is outside), for a file
// that does not exist (a link must lead somewhere), or for an address that is no local file.
std::optional<QString> pageLink(const QString& libDir, const QUrl& location);

// `link` pointing at `anchor` instead of any anchor it had, so that the result holds one "#" at
// most; an empty anchor gives the page alone.
QString withAnchor(const QString& link, const QString& anchor);

// The refusal of a page that lies outside the library folder.
QString pageOutsideText(const QString& libDir);

} // namespace LibraryLink

} // namespace bankcraft
