/*
 * Builds the messages shown when an enterprise or a position cannot be deleted.
 * refusedDeletionText looks at the database error. Only for a foreign-key refusal does it read,
 * through employeesOf in the same transaction, the employees still referring to the record, and
 * list them with blockedDeletionText. Every other error, and a failure while reading the names,
 * gives failedDeletionText with the refused operation's code.
 */
#include "protocols/PersonnelRules.h"

#include "DbError.h"
#include "Statement.h"

namespace protocols {

QString blockedDeletionText(Directory directory, const QStringList& employees) {
    QString text =
        directory == Directory::Firm
            ? QStringLiteral("Нельзя удалить предприятие, пока в списке сотрудников есть его работники:")
            : QStringLiteral("Нельзя удалить должность, пока в списке сотрудников есть такие работники:");
    // Each name is preceded by a CRLF, so the sentence ends its own line and no break trails the
    // last name; an empty list leaves the sentence alone.
    for (const QString& fio : employees)
        text += QStringLiteral("\r\n") + fio;
    return text;
}

QString failedDeletionText(long code) {
    return QStringLiteral("Ошибка удаления №") + QString::number(code);
}

QStringList employeesOf(db::Transaction& tr, Directory directory, const QVariant& code) {
    const QString sql = directory == Directory::Firm
                            ? QStringLiteral("Select Fio from Person where FirmCode= :Code")
                            : QStringLiteral("Select Fio from Person where PostCode= :Code");
    QStringList names;
    for (const db::Row& row : db::query(tr, sql, {{QStringLiteral("Code"), code}}))
        names << row.text(QStringLiteral("FIO"));
    return names;
}

QString refusedDeletionText(db::Transaction& tr, Directory directory, const QVariant& code,
                            const db::Error& error) {
    if (!error.hasCode(db::codes::ForeignKeyViolation))
        return failedDeletionText(error.code());
    try {
        return blockedDeletionText(directory, employeesOf(tr, directory, code));
    } catch (const db::Error&) {
        // The names could not be read: the refusal itself is still reported.
        return failedDeletionText(error.code());
    }
}

} // namespace protocols
