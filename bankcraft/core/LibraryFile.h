#pragma once
#include <QString>
#include <optional>

namespace bankcraft {

// A document's library page (DOCFILE) for a file chosen on disk: its path inside the library folder
// with backslashes and no leading one, or nothing when the file lies outside the folder and its
// subfolders. Both paths are compared as they really are (links and ".." resolved) and without
// regard to letter case, so a folder beside the library whose name merely begins the same ("LIB2"
// beside "LIB") is outside.
std::optional<QString> docFileFor(const QString& libDir, const QString& chosenFile);

// The refusal of a page outside the library folder.
QString outsideLibraryText(const QString& libDir);

} // namespace bankcraft
