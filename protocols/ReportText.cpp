/*
 * Writes report text into a document through a cursor. writeTagged cuts the text at each face tag
 * and writes the chunk before the tag in the face that the tags open so far give, then updates
 * that tag's counter. writePlain does only the line splitting: each line break starts a new block,
 * and empty lines add a block without text. topRule gives a table cell a single border along its
 * top edge.
 */
#include "protocols/ReportText.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextTable>

namespace protocols {

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
} // namespace

QTextCharFormat boldFormat() {
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    return f;
}

void writeTagged(QTextCursor& cursor, const QString& text, const QTextCharFormat& base) {
    static const QRegularExpression tag(QStringLiteral("<(/?)(b|i|u|sub|sup)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Counters rather than flags, so nested repeats work: in <b><b>x</b>y</b> the counter goes 1,
    // 2, 1, 0, and both x and y are bold.
    int bold = 0, italic = 0, underline = 0, sub = 0, sup = 0;
    const auto format = [&] {
        QTextCharFormat f = base;
        if (bold > 0)
            f.setFontWeight(QFont::Bold);
        if (italic > 0)
            f.setFontItalic(true);
        if (underline > 0)
            f.setFontUnderline(true);
        // Subscript takes precedence when both are open, because a format holds only one vertical
        // alignment.
        if (sub > 0)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else if (sup > 0)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        return f;
    };
    const auto writeChunk = [&](QStringView chunk) {
        // CR LF is collapsed first so that it yields one new block and no stray CR. An empty line
        // still starts its block but inserts no text.
        const QString plain = chunk.toString().replace(kLineBreak, QStringLiteral("\n"));
        const QStringList lines = plain.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock();
            if (!lines.at(i).isEmpty())
                cursor.insertText(lines.at(i), format());
        }
    };
    qsizetype at = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        writeChunk(QStringView(text).mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        const int step = m.captured(1).isEmpty() ? 1 : -1;
        const QString name = m.captured(2).toLower();
        int& depth = name == u"b"     ? bold
                     : name == u"i"   ? italic
                     : name == u"u"   ? underline
                     : name == u"sub" ? sub
                                      : sup;
        // Clamped at zero so that a stray closing tag cannot cancel a later opening one. In
        // "</b><b>x" the counter stays 0 and then becomes 1, so x is bold.
        depth = qMax(0, depth + step);
    }
    writeChunk(QStringView(text).mid(at));
}

void writePlain(QTextCursor& cursor, const QString& text, const QTextCharFormat& base) {
    const QStringList lines = QString(text).replace(kLineBreak, QStringLiteral("\n")).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        if (!lines.at(i).isEmpty())
            cursor.insertText(lines.at(i), base);
    }
}

void topRule(QTextTable* table, int row, int column, bool solid) {
    QTextTableCell cell = table->cellAt(row, column);
    QTextTableCellFormat f = cell.format().toTableCellFormat();
    // Only the top edge gets a 1-wide black border. The other three edges are set to 0 so that the
    // rule is the only line drawn for the cell.
    f.setTopBorder(1);
    f.setTopBorderStyle(solid ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_Dotted);
    f.setTopBorderBrush(Qt::black);
    f.setBottomBorder(0);
    f.setLeftBorder(0);
    f.setRightBorder(0);
    cell.setFormat(f);
}

} // namespace protocols
