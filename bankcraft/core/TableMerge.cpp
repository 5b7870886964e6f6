/*
 * Merges one table of a package into the bank by walking both sides in key order at once, as two
 * sorted lists are merged. MergeSql builds the select, insert, update and delete texts from the
 * table's column lists. Side reads one side through that select and checks that keys strictly
 * rise. mergeTable compares the two current keys to choose insert, delete, update or nothing. For
 * tables with unique columns, clearUniqueValues makes a first pass that deletes and parks bank
 * rows so that the main pass cannot collide on a unique value.
 */
#include "bankcraft/core/TableMerge.h"

#include "DbError.h"
#include "Statement.h"

#include <algorithm>

namespace bankcraft {

namespace {

// Puts each name in place of every %N in the pattern and joins the results; keys A and B with "%N=
// :%N" and " AND " give "A= :A AND B= :B".
QString joined(const QStringList& names, const QString& pattern, const QString& separator) {
    QStringList parts;
    for (const QString& n : names)
        parts << QString(pattern).replace(QStringLiteral("%N"), n);
    return parts.join(separator);
}

struct MergeSql {
    QString select, insert, update, remove;

    // The select lists key columns first and orders by them; Side and sameValues both rely on that
    // column order.
    explicit MergeSql(const MergeTable& t) {
        const QStringList all = t.keys + t.values;
        const QString where =
            QStringLiteral(" where ") + joined(t.keys, QStringLiteral("%N= :%N"), QStringLiteral(" AND "));
        select = QStringLiteral("Select ") + all.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                 t.table + QStringLiteral(" ORDER BY ") + t.keys.join(QStringLiteral(", "));
        insert = QStringLiteral("Insert into ") + t.table + QStringLiteral(" (") +
                 all.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                 joined(all, QStringLiteral(":%N"), QStringLiteral(", ")) + QStringLiteral(")");
        // A table with no value columns gets no update text, and mergeTable then counts every
        // matched row as unchanged.
        if (!t.values.isEmpty())
            update = QStringLiteral("Update ") + t.table + QStringLiteral(" set ") +
                     joined(t.values, QStringLiteral("%N= :%N"), QStringLiteral(", ")) + where;
        remove = QStringLiteral("Delete from ") + t.table + where;
    }
};

// A side of the merge: its rows in key order, with the key of the current row.
class Side {
  public:
    // The constructor executes the select and reads the first row, so atEnd, key and row are valid
    // at once.
    Side(db::Transaction& tr, const QString& sql, const MergeTable& table, const QString& sideName,
         std::function<void(db::Row&)> adjust = {})
        : m_st(tr, sql), m_table(table), m_sideName(sideName), m_adjust(std::move(adjust)) {
        m_st.execute();
        advance();
    }

    bool atEnd() const { return m_atEnd; }
    const QList<qint64>& key() const { return m_key; }
    db::Row& row() { return m_row; }

    void advance() {
        if (!m_st.next()) {
            m_atEnd = true;
            return;
        }
        m_row = m_st.row();
        QList<qint64> key;
        key.reserve(m_table.keys.size());
        // The key comes from the leading columns, which the select lists in the order of
        // table.keys.
        for (int i = 0; i < m_table.keys.size(); ++i) {
            const QVariant& v = m_row.at(i);
            if (v.isNull())
                throw db::Error::client(
                    QStringLiteral("Таблица %1 %2 содержит строку без ключа").arg(m_table.table, m_sideName));
            key << v.toLongLong();
        }
        // QList compares element by element, so an equal or a falling key throws; keys (1,2) then
        // (1,2) throw, while (1,2) then (1,3) pass.
        if (!m_key.isEmpty() && !(m_key < key))
            throw db::Error::client(
                QStringLiteral("Таблица %1 %2 содержит повторяющийся ключ").arg(m_table.table, m_sideName));
        m_key = key;
        // adjust runs after the key is taken, so the comparison always uses the key as read from
        // the database.
        if (m_adjust)
            m_adjust(m_row);
    }

  private:
    db::Statement m_st;
    const MergeTable& m_table;
    QString m_sideName;
    std::function<void(db::Row&)> m_adjust;
    db::Row m_row;
    QList<qint64> m_key;
    bool m_atEnd = false;
};

void bindColumns(db::Statement& st, const QStringList& columns, const db::Row& row) {
    for (const QString& c : columns)
        st.bind(c, row.value(c));
}

// Starts at index `from` to skip the key columns, and compares the remaining values as QVariants.
bool sameValues(const db::Row& a, const db::Row& b, int from) {
    for (int i = from; i < a.count(); ++i)
        if (a.at(i) != b.at(i))
            return false;
    return true;
}

bool sameColumns(const db::Row& a, const db::Row& b, const QStringList& columns) {
    for (const QString& c : columns)
        if (a.value(c) != b.value(c))
            return false;
    return true;
}

// Clears the way for the merge of a table with unique columns: a bank row the package lacks is
// deleted now, and a row whose unique columns change gets a temporary value below every value in
// use, so that no row the merge inserts or updates can meet a value that is about to go.
void clearUniqueValues(db::Transaction& package, db::Transaction& bankRead, db::Transaction& bankWrite,
                       const MergeTable& table, const MergeSql& sql) {
    // Only the last unique column is overwritten; the temporary value alone keeps the parked row's
    // unique combination from clashing.
    const QString park = table.unique.last();
    const QVariant lowest = db::scalar(
        bankWrite, QStringLiteral("Select min(%1) from %2").arg(park, table.table));
    // Starts below both zero and the lowest value in use: a minimum of 5 gives -1, a minimum of -3
    // gives -4, and an empty table (null) gives -1.
    qint64 next = std::min<qint64>(lowest.isNull() ? 0 : lowest.toLongLong(), 0) - 1;
    const QString where = joined(table.keys, QStringLiteral("%N= :%N"), QStringLiteral(" AND "));
    db::Statement move(bankWrite, QStringLiteral("Update %1 set %2= :Parked where %3").arg(table.table, park, where));
    db::Statement remove(bankWrite, sql.remove);
    Side pkg(package, sql.select, table, QStringLiteral("пакета"), table.adjust);
    Side bank(bankRead, sql.select, table, QStringLiteral("БД"));
    // Only bank rows matter here, so the walk stops when the bank ends, even if package rows
    // remain.
    while (!bank.atEnd()) {
        // A bank key below the package's, or any bank row after the package has ended, is absent
        // from the package and is deleted now.
        if (pkg.atEnd() || bank.key() < pkg.key()) {
            bindColumns(remove, table.keys, bank.row());
            remove.execute();
            bank.advance();
        } else if (pkg.key() < bank.key()) {
            pkg.advance();
        } else {
            if (!sameColumns(pkg.row(), bank.row(), table.unique)) {
                bindColumns(move, table.keys, bank.row());
                // The counter falls with each parked row, so no two parked rows share a temporary
                // value.
                move.bind(QStringLiteral("Parked"), next--);
                move.execute();
            }
            pkg.advance();
            bank.advance();
        }
    }
}

} // namespace

MergeCounts mergeTable(db::Transaction& package, db::Transaction& bankRead, db::Transaction& bankWrite,
                       const MergeTable& table) {
    const MergeSql sql(table);
    const QStringList all = table.keys + table.values;
    // The clearing pass must finish before the main sides are opened. Because bankRead reads a
    // snapshot, the main pass still sees parked rows with their old unique values; they therefore
    // differ from the package row and are updated over the temporary value.
    if (!table.unique.isEmpty())
        clearUniqueValues(package, bankRead, bankWrite, table, sql);
    Side pkg(package, sql.select, table, QStringLiteral("пакета"), table.adjust);
    Side bank(bankRead, sql.select, table, QStringLiteral("БД"));
    db::Statement insert(bankWrite, sql.insert);
    std::unique_ptr<db::Statement> update;
    if (!sql.update.isEmpty())
        update = std::make_unique<db::Statement>(bankWrite, sql.update);
    db::Statement remove(bankWrite, sql.remove);

    MergeCounts counts;
    const int keyCount = int(table.keys.size());
    while (!pkg.atEnd() || !bank.atEnd()) {
        // A package row is inserted when the bank has ended or the package key is the lower of the
        // two.
        if (bank.atEnd() || (!pkg.atEnd() && pkg.key() < bank.key())) {
            bindColumns(insert, all, pkg.row());
            insert.execute();
            ++counts.inserted;
            pkg.advance();
        } else if (pkg.atEnd() || bank.key() < pkg.key()) {
            // Already gone when the table has unique columns; deleting again changes nothing.
            bindColumns(remove, table.keys, bank.row());
            remove.execute();
            ++counts.deleted;
            bank.advance();
        } else {
            // With no update statement, or with equal value columns, the row is left as it is.
            if (!update || sameValues(pkg.row(), bank.row(), keyCount)) {
                ++counts.unchanged;
            } else {
                // All columns are bound, because the update needs the values for its set list and
                // the keys for its where clause.
                bindColumns(*update, all, pkg.row());
                update->execute();
                ++counts.updated;
            }
            pkg.advance();
            bank.advance();
        }
    }
    return counts;
}

} // namespace bankcraft
