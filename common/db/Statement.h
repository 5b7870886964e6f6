#pragma once
#include "NamedParams.h"
#include "Row.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace db {

class Transaction;

// One SQL statement with named parameters (`:Name`, repeated names and `OLD_` names included).
// Every value is bound, never spliced into the text. The transaction starts by itself when a
// statement runs in an inactive one.
class Statement {
public:
    Statement(Transaction& tr, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QStringList& paramNames() const { return m_parsed.names; }
    bool hasParam(const QString& name) const { return m_parsed.names.contains(name.toUpper()); }
    // Sets every use of the name; throws db::Error (client) for a name the text does not hold.
    void bind(const QString& name, const QVariant& value);
    // Binds the names the statement holds; extra entries are ignored.
    void bindAll(const QVariantMap& values);

    // Runs the statement; for a select the rows are then read with next().
    void execute();
    bool next();
    const Row& row() const { return m_row; }
    // Column names of the result, known once the statement has run (also for an empty result).
    QStringList fieldNames() const { return m_fieldNames ? *m_fieldNames : QStringList(); }
    const QVariant& value(const QString& field) const { return m_row.value(field); }
    Rows fetchAll();
    // Rows changed by the last insert, update or delete.
    int rowsAffected() const { return m_rowsAffected; }
    void closeCursor() noexcept;

private:
    struct Impl;
    void prepare();
    void bindInputs();
    Row readRow();

    Transaction& m_tr;
    ParsedSql m_parsed;
    QVector<QVariant> m_values;
    std::unique_ptr<Impl> m_impl;
    Row m_row;
    QSharedPointer<const QStringList> m_fieldNames;
    bool m_cursorOpen = false;
    int m_rowsAffected = 0;
};

// Shorthands for the common one-shot uses.
Rows query(Transaction& tr, const QString& sql, const QVariantMap& params = {});
int exec(Transaction& tr, const QString& sql, const QVariantMap& params = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(Transaction& tr, const QString& sql, const QVariantMap& params = {});

} // namespace db
