#pragma once
#include "Row.h"

#include <QStringList>
#include <functional>

namespace db {
class Transaction;
}

namespace bankcraft {

// One table of a package receipt: the columns that identify a row, in the order both sides are
// read (the order of the primary key, so neither side needs a sort), and the columns a package row
// gives the bank.
struct MergeTable {
    QString table;
    QStringList keys;
    QStringList values;
    // Sees each package row before it is compared and written.
    std::function<void(db::Row& row)> adjust;
    // Value columns that together are unique in the table (a question's number in its place). A row
    // whose unique columns change is first moved aside, so that renumbered or swapped rows never meet
    // on the way; the last of these columns takes the temporary value.
    QStringList unique;
};

struct MergeCounts {
    int inserted = 0;
    int updated = 0;
    int deleted = 0;
    int unchanged = 0;
};

// Makes the bank's table equal to the package's: a package row the bank lacks is inserted, a bank
// row whose values differ is updated, an equal one is left alone, and a bank row that the package
// lacks is deleted, whatever its level. The bank is read in `bankRead` (a snapshot taken before the
// first write) and written in `bankWrite`. Throws db::Error, also for a package whose table holds a
// row without a key or the same key twice.
MergeCounts mergeTable(db::Transaction& package, db::Transaction& bankRead, db::Transaction& bankWrite,
                       const MergeTable& table);

} // namespace bankcraft
