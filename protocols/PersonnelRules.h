#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Error;
class Transaction;
} // namespace db

namespace protocols {

// The two lists the employees refer to.
enum class Directory { Firm, Post };

// "Нельзя удалить ..." for an enterprise or a position that `employees` still refer to: the fixed
// sentence, then each full name on a line of its own.
QString blockedDeletionText(Directory directory, const QStringList& employees);
// Any other refused deletion: "Ошибка удаления №" and the error code.
QString failedDeletionText(long code);
// The full names of the employees of an enterprise or a position, in the order the database gives.
QStringList employeesOf(db::Transaction& tr, Directory directory, const QVariant& code);
// What the user is told when the database refuses to delete the enterprise or position `code`:
// the blocking employees for a foreign-key refusal, the error code for anything else.
QString refusedDeletionText(db::Transaction& tr, Directory directory, const QVariant& code,
                            const db::Error& error);

} // namespace protocols
