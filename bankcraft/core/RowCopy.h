#pragma once
#include "Row.h"

#include <QString>
#include <functional>

namespace db {
class Transaction;
}

namespace bankcraft {

// One table of a copy between two databases: the rows of `select` on the source, each written with
// `insert` on the target, every parameter of the insert taken from the source column of the same
// name (integers as integers, texts as texts, floating values as floating values, blobs as bytes).
struct TableCopy {
    QString select;
    QString insert;
    // Sees, and may change, each source row before it is written; false leaves the row out.
    std::function<bool(db::Row& row)> adjust;
};

// Copies one table and returns the number of rows written. Throws db::Error, also when the source
// lacks a column that the insert names.
int copyTable(db::Transaction& source, db::Transaction& target, const TableCopy& table);

// The picture rule of every copy: a picture body travels only with a picture file name.
bool dropPictureWithoutFile(db::Row& quest);

} // namespace bankcraft
