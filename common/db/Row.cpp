/*
 * Finds a field of a fetched row by name with a linear, case-insensitive scan of the column names
 * the row shares with its statement. Reading or writing an unknown name throws a client error
 * instead of yielding a null.
 */
#include "Row.h"

#include "DbError.h"

namespace db {

const QStringList& Row::names() const {
    // A default-constructed Row has no name list, so every lookup on it fails.
    static const QStringList empty;
    return m_names ? *m_names : empty;
}

int Row::indexOf(const QString& field) const {
    const auto& n = names();
    for (int i = 0; i < n.size(); ++i)
        if (n.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QVariant& Row::value(const QString& field) const {
    const int i = indexOf(field);
    if (i < 0)
        throw Error::client(QStringLiteral("Поле %1 не найдено").arg(field));
    return m_values.at(i);
}

void Row::set(const QString& field, const QVariant& v) {
    const int i = indexOf(field);
    if (i < 0)
        throw Error::client(QStringLiteral("Поле %1 не найдено").arg(field));
    m_values[i] = v;
}

} // namespace db
