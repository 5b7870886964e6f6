#pragma once
#include <QString>

class MessageService;
namespace db {
class Error;
}

namespace bankcraft {

// A write refused because another connection holds the row: the bank's transactions do not wait,
// so a designer changing a row that another designer is changing is refused at once.
bool isConflict(const db::Error& error);

// What the designer is told of a write the database refused: a Russian sentence first (the row is
// being changed by someone else, or the change is not saved), the server's own text after it.
QString writeFailureText(const db::Error& error);

// Shows writeFailureText: a conflict as a warning ("Внимание"), anything else as an error ("Ошибка").
void reportWriteFailure(MessageService& messages, const db::Error& error);

} // namespace bankcraft
