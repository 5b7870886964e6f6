/*
 * Copies rows of one table from a source database to a target. The insert's parameter names are
 * matched once to source columns of the same name. Each source row then passes through the
 * optional adjust hook and is written with the insert.
 */
#include "bankcraft/core/RowCopy.h"

#include "DbError.h"
#include "Statement.h"

#include <QVector>

namespace bankcraft {

int copyTable(db::Transaction& source, db::Transaction& target, const TableCopy& table) {
    db::Statement select(source, table.select);
    db::Statement insert(target, table.insert);
    const QStringList params = insert.paramNames();
    select.execute();
    QVector<int> columnOf;
    int written = 0;
    while (select.next()) {
        db::Row row = select.row();
        // The column mapping is built from the first row read, so with an empty source nothing is
        // checked and 0 is returned even when a column is missing.
        if (columnOf.isEmpty()) {
            for (const QString& p : params) {
                const int c = row.indexOf(p);
                if (c < 0)
                    throw db::Error::client(QStringLiteral("В копируемой таблице нет поля %1").arg(p));
                columnOf << c;
            }
        }
        // The mapping is built before adjust runs, so a first row that adjust leaves out still
        // fixes the mapping for the rest.
        if (table.adjust && !table.adjust(row))
            continue;
        for (int i = 0; i < params.size(); ++i)
            insert.bind(params.at(i), row.at(columnOf.at(i)));
        insert.execute();
        ++written;
    }
    return written;
}

// Always returns true, so this rule never drops a row; it only clears the picture body when the
// picture file name is empty.
bool dropPictureWithoutFile(db::Row& quest) {
    if (quest.text(QStringLiteral("PICTFILE")).isEmpty())
        quest.set(QStringLiteral("PICTBODY"), QVariant());
    return true;
}

} // namespace bankcraft
