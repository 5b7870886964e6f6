#pragma once
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

// One fetched row: values by position and by field name (case-insensitive). A SQL null is an
// invalid QVariant; integers come as int or qlonglong, floating values as double, texts as QString,
// dates as QDate/QTime/QDateTime, text blobs as QString and binary blobs as QByteArray.
class Row {
public:
    Row() = default;
    Row(QSharedPointer<const QStringList> names, QVector<QVariant> values)
        : m_names(std::move(names)), m_values(std::move(values)) {}

    int count() const { return int(m_values.size()); }
    const QStringList& names() const;
    int indexOf(const QString& field) const;
    bool has(const QString& field) const { return indexOf(field) >= 0; }
    const QVariant& at(int i) const { return m_values.at(i); }
    // Throws db::Error (client) for an unknown field: a misspelt name is a bug, never a null.
    const QVariant& value(const QString& field) const;
    const QVariant& operator[](const QString& field) const { return value(field); }
    void set(const QString& field, const QVariant& v);

    bool isNull(const QString& field) const { return value(field).isNull(); }
    QString text(const QString& field) const { return value(field).toString(); }
    int integer(const QString& field) const { return value(field).toInt(); }
    double number(const QString& field) const { return value(field).toDouble(); }

private:
    QSharedPointer<const QStringList> m_names;
    QVector<QVariant> m_values;
};

using Rows = QList<Row>;

} // namespace db
