/*
 * Builds the receipt report as a rich-text document, one block per line. Writer appends each line
 * with its own font, alignment, left indent and space above. question() writes a question's title,
 * place and text, and for removed questions also the programmes that hold it. buildReceiptReport
 * sets the A4 page and margins, then writes the title, the removed questions and the added
 * questions in that order.
 */
#include "bankcraft/core/ReceiptReport.h"

#include "bankcraft/core/PackageReceipt.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace bankcraft {

namespace {

// 96 units per inch divided by 2.54 cm per inch; the 21 × 29.7 cm page comes to about 793.7 ×
// 1122.5 units, and each margin to about 37.8.
constexpr double kCm = 37.7953; // report units (1/96 inch) per centimetre
const QString kTitle = QStringLiteral("Список обновляемых тестовых заданий");

QTextCharFormat font(const QString& family, int pixelSize, bool bold) {
    QTextCharFormat f;
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    f.setFont(font);
    return f;
}

class Writer {
  public:
    // A fresh QTextDocument already holds one empty block, and the cursor starts inside it.
    explicit Writer(QTextDocument& doc) : m_cursor(&doc) {}

    void line(const QString& text, const QTextCharFormat& format, Qt::Alignment align = Qt::AlignLeft,
              double indent = 0, double spaceBefore = 0) {
        QTextBlockFormat block;
        block.setAlignment(align);
        block.setLeftMargin(indent);
        block.setTopMargin(spaceBefore);
        // The first line fills that existing empty block instead of inserting a new one, so no
        // blank line appears above the title.
        if (m_first) {
            m_cursor.setBlockFormat(block);
            m_cursor.setBlockCharFormat(format);
            m_first = false;
        } else {
            m_cursor.insertBlock(block, format);
        }
        m_cursor.insertText(text, format);
    }

  private:
    QTextCursor m_cursor;
    bool m_first = true;
};

// Each question takes three lines: a centred bold title with 10 units of space above it to
// separate it from the previous question, the place in bold Times New Roman, and the plain text.
void question(Writer& w, const ReportQuestion& q, bool withProgrammes) {
    const QTextCharFormat bold = font(QStringLiteral("Arial"), 13, true);
    const QTextCharFormat plain = font(QStringLiteral("Arial"), 13, false);
    w.line(reportQuestionTitle(q), bold, Qt::AlignHCenter, 0, 10);
    w.line(reportQuestionPlace(q), font(QStringLiteral("Times New Roman"), 13, true));
    w.line(q.questText, plain);
    if (!withProgrammes)
        return;
    // The label is indented 1 cm, and each programme 1.5 cm below it, as its code, three spaces
    // and its name, for example "12   name".
    w.line(QStringLiteral("Вопрос входит в программы:"), bold, Qt::AlignLeft, kCm);
    for (const auto& [code, name] : q.programmes)
        w.line(QString::number(code) + QStringLiteral("   ") + name, plain, Qt::AlignLeft, 1.5 * kCm);
}

} // namespace

QString reportQuestionTitle(const ReportQuestion& q) {
    return QStringLiteral("ВОПРОС  ранга ") + QString::number(q.sysQuestLevel) + QStringLiteral("   № ") +
           QString::number(q.sysQuestCode);
}

QString reportQuestionPlace(const ReportQuestion& q) {
    return QStringLiteral("Раздел: ") + QString::number(q.razdCode) + QStringLiteral("     Глава: ") +
           QString::number(q.glavaCode) + QStringLiteral("     Параграф: ") + QString::number(q.paraCode) +
           QStringLiteral("     Вопрос: ") + QString::number(q.questCode);
}

// Each section heading is written even when its list is empty, so a report with no removed
// questions still shows that heading with nothing under it.
std::unique_ptr<QTextDocument> buildReceiptReport(const QuestionLists& lists) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setMetaInformation(QTextDocument::DocumentTitle, kTitle);
    doc->setPageSize(QSizeF(21.0 * kCm, 29.7 * kCm));
    // The root frame's margin applies to all four sides, 1 cm each, inside the page size set
    // above.
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setMargin(kCm);
    doc->rootFrame()->setFrameFormat(root);

    Writer w(*doc);
    const QTextCharFormat heading = font(QStringLiteral("Arial"), 15, true);
    w.line(kTitle, font(QStringLiteral("Times New Roman"), 21, true), Qt::AlignHCenter);
    w.line(QStringLiteral("Удаляемые тестовые задания"), heading, Qt::AlignHCenter, 0, 16);
    for (const ReportQuestion& q : lists.obsolete)
        question(w, q, true);
    w.line(QStringLiteral("Добавляемые тестовые задания"), heading, Qt::AlignHCenter, 0, 16);
    for (const ReportQuestion& q : lists.added)
        question(w, q, false);
    return doc;
}

} // namespace bankcraft
