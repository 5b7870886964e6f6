/*
 * Builds a printable report through a QTextCursor: character formats of a given pixel size,
 * aligned paragraphs, and a table that spans the page width with a bold caption row. Each function
 * writes where the cursor stands and leaves the cursor after its output, so calls can be chained
 * to compose a document from top to bottom.
 */
#include "protocols/ReportTable.h"

#include <QTextCursor>
#include <QTextTable>

namespace protocols {

QTextCharFormat reportFont(int pixelSize, bool bold) {
    QTextCharFormat f;
    QFont font = f.font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    f.setFont(font);
    return f;
}

void reportParagraph(QTextCursor& c, const QString& text, const QTextCharFormat& format, Qt::Alignment align,
                     bool first) {
    QTextBlockFormat block;
    block.setAlignment(align);
    block.setBottomMargin(4);
    // Reusing the current block keeps a new document from starting with an empty paragraph above
    // the first line of text.
    if (first)
        c.setBlockFormat(block);
    else
        c.insertBlock(block);
    c.insertText(text, format);
}

void reportTable(QTextCursor& c, const QStringList& captions, const QList<double>& widths,
                 const QList<QStringList>& rows, const std::function<QColor(int row)>& rowColour) {
    QTextTableFormat tf;
    tf.setHeaderRowCount(1);
    tf.setCellPadding(2);
    tf.setCellSpacing(0);
    tf.setBorder(0.5);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> lengths;
    for (double w : widths)
        lengths << QTextLength(QTextLength::PercentageLength, w);
    tf.setColumnWidthConstraints(lengths);
    // One extra row holds the captions, and the header row count of 1 makes Qt repeat that row at
    // the top of each page the table spans. `widths` should hold one share per caption.
    QTextTable* table = c.insertTable(int(rows.size()) + 1, int(captions.size()), tf);

    const QTextCharFormat head = reportFont(11, true);
    const QTextCharFormat body = reportFont(11, false);
    for (int col = 0; col < captions.size(); ++col)
        table->cellAt(0, col).firstCursorPosition().insertText(captions[col], head);
    for (int r = 0; r < rows.size(); ++r) {
        // rowColour receives the zero-based index into `rows`, not the table row, so 0 is the
        // first data row below the captions.
        const QColor colour = rowColour ? rowColour(r) : QColor();
        for (int col = 0; col < captions.size(); ++col) {
            QTextTableCell cell = table->cellAt(r + 1, col);
            if (colour.isValid()) {
                QTextCharFormat cf = cell.format();
                cf.setBackground(colour);
                cell.setFormat(cf);
            }
            // value(col) gives an empty string for a row shorter than the captions, and entries
            // past the caption count are not written.
            cell.firstCursorPosition().insertText(rows[r].value(col), body);
        }
    }
    // What follows goes below the table, not into its last cell.
    c.movePosition(QTextCursor::End);
}

} // namespace protocols
