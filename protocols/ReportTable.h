#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <functional>

class QTextCursor;

namespace protocols {

// The pieces of a printout made of headings and tables of plain text.

// A character format of the given pixel size.
QTextCharFormat reportFont(int pixelSize, bool bold);

// A paragraph of its own, aligned as asked; `first` writes into the document's first block instead
// of starting a new one.
void reportParagraph(QTextCursor& cursor, const QString& text, const QTextCharFormat& format,
                     Qt::Alignment align, bool first = false);

// A table across the sheet: the captions in bold in a row that repeats on every page, then the rows;
// `widths` are the columns' shares in percent; `rowColour` (when given) fills a row's cells, an
// invalid colour leaving them plain.
void reportTable(QTextCursor& cursor, const QStringList& captions, const QList<double>& widths,
                 const QList<QStringList>& rows, const std::function<QColor(int row)>& rowColour = {});

// The texts of a list for a table or a CSV file: per row, `cell(row, column)` for every column of the
// enumeration `Column` before its `Count`.
template <typename Column, typename Row, typename Cell>
QList<QStringList> tableCells(const QList<Row>& rows, Cell cell) {
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        QStringList fields;
        for (int c = 0; c < int(Column::Count); ++c)
            fields << cell(r, Column(c));
        out << fields;
    }
    return out;
}

} // namespace protocols
