#pragma once
#include <QString>
#include <QTextCharFormat>

class QTextCursor;
class QTextTable;

namespace protocols {

// Writing the texts of a printout.

QTextCharFormat boldFormat();

// Writes `text` at the cursor. The tags <b>, <i>, <u>, <sub>, <sup> and their closing tags switch the
// face; CR LF (or a lone LF) starts a new line; every other character, blanks included, is written as
// it is.
void writeTagged(QTextCursor& cursor, const QString& text, const QTextCharFormat& base = {});
// Plain text: no tag is interpreted.
void writePlain(QTextCursor& cursor, const QString& text, const QTextCharFormat& base = {});

// A line along the top edge of a cell: solid or dotted.
void topRule(QTextTable* table, int row, int column, bool solid);

} // namespace protocols
