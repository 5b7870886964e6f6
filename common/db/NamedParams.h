#pragma once
#include <QString>
#include <QStringList>

namespace db {

// A statement's text with its `:Name` parameters turned into positional markers. `names` lists one
// entry per marker, upper-cased, so a repeated name appears once per use. Quoted strings, quoted
// identifiers and comments are left alone.
struct ParsedSql {
    QString sql;
    QStringList names;
};

ParsedSql parseNamedParams(const QString& sql);

} // namespace db
