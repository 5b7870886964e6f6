#pragma once
#include <QStringList>
#include <QTextStream>

class AppContext;

namespace bankcraft {

// The import from the command line, for administrators who load banks in bulk:
//
//   bankcraft --import FILE --tema CODE[:LEVEL] --doc CODE[:LEVEL] [--format zelv|gift|aiken]
//             [--place R|G|P] [--bank CONNECTION]
//
// `args` are the program's arguments after its name (an option's value may also follow "=").
// The bank is CONNECTION, else the default bank of `ctx`; it is opened and checked as the windows
// do, and its current level is the level of the new questions. A code without a level names the one
// topic or document with that code; the document must be linked to the topic. The file is read
// like one loaded into the editor's panel and imported as "Внести в БД" does: all or nothing. Its
// format is recognised from the text unless --format names it; GIFT and Aiken questions go to the
// section, chapter and paragraph of --place (1|1|1 when it is not given).
// Every message goes to `err` in Russian; the result is the exit code, 0 when the text was stored
// and 1 on any error (nothing stored then). Needs no window and no display.
// `ctx` is bankcraft's context with a message service (any): the command puts its own, which writes
// to `err`, in its place while it runs, and closes the bank connection when it ends.
int runImportCommand(AppContext& ctx, const QStringList& args, QTextStream& err);

} // namespace bankcraft

namespace bankcraft {

// The questions of a topic-document pair, or of a whole topic when --doc is not given, written to a
// file in the import format (Windows-1251), so that importing the file gives them back:
//
//   bankcraft --export-text FILE --tema CODE[:LEVEL] [--doc CODE[:LEVEL]] [--bank CONNECTION]
//
// The file is written whole or not at all; nothing is written when a question's text cannot be put
// in the format. Messages and the exit code as for the import.
int runExportTextCommand(AppContext& ctx, const QStringList& args, QTextStream& err);

} // namespace bankcraft
