#pragma once
#include <QStringList>
#include <QTextStream>

class AppContext;

namespace bankcraft {

// The import from the command line, for administrators who load banks in bulk:
//
//   bankcraft --import FILE --tema CODE[:LEVEL] --doc CODE[:LEVEL] [--bank CONNECTION]
//
// `args` are the program's arguments after its name (an option's value may also follow "=").
// The bank is CONNECTION, else the default bank of `ctx`; it is opened and checked as the windows
// do, and its current level is the level of the new questions. A code without a level names the one
// topic or document with that code; the document must be linked to the topic. The file is read
// like one loaded into the editor's panel and imported as "Внести в БД" does: all or nothing.
// Every message goes to `err` in Russian; the result is the exit code, 0 when the text was stored
// and 1 on any error (nothing stored then). Needs no window and no display.
// `ctx` is bankcraft's context with a message service (any): the command puts its own, which writes
// to `err`, in its place while it runs, and closes the bank connection when it ends.
int runImportCommand(AppContext& ctx, const QStringList& args, QTextStream& err);

} // namespace bankcraft
