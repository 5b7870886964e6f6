/*
 * Builds the printed protocol as a QTextDocument of top-level tables, each tagged with its
 * ReportPart. The constructor writes the title, the header table and the topic captions. addTopic,
 * once per topic, counts each question, adds blocks for the printed ones and adds a topic line.
 * finish adds the totals, fills the result row the header left empty, appends the commission and
 * paginates. paginate sets page and margins, and when the first paragraph is a heading line it
 * puts the employee and page number before every table that starts a page.
 */
#include "protocols/ProtocolReport.h"

#include "RussianText.h"
#include "protocols/ReportText.h"
#include "Transaction.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

namespace protocols {

namespace {

using namespace ReportGeometry;

// The format property that tells the parts of the printout apart.
constexpr int PartProperty = QTextFormat::UserProperty + 1;
// The document property with the employee's name for the pages' heading lines.
constexpr char kEmployeeProperty[] = "reportEmployee";

// Joins option entries and heading lines, and is the line break looked for in the examiner text.
const QString kLineBreak = QStringLiteral("\r\n");

QFont reportFont() {
    QFont font(QStringLiteral("Arial"));
    // Pixels, not points: the report's units are fixed, whatever the screen's resolution.
    font.setPixelSize(13);
    return font;
}

// One fixed width per column, in the report's units. appendTable takes the column count from this
// list, so the widths decide how many columns a table gets. The part tag is what partOf,
// reportTables and paginate read back.
QTextTableFormat tableFormat(ReportPart part, const QList<double>& widths) {
    QTextTableFormat f;
    f.setProperty(PartProperty, int(part));
    f.setBorder(0);
    f.setBorderCollapse(true);
    f.setCellSpacing(0);
    f.setCellPadding(1);
    f.setWidth(QTextLength(QTextLength::FixedLength, ContentWidth));
    f.setAlignment(Qt::AlignLeft);
    QList<QTextLength> constraints;
    for (double w : widths)
        constraints << QTextLength(QTextLength::FixedLength, w);
    f.setColumnWidthConstraints(constraints);
    return f;
}

// The table goes after everything written so far, so the order of calls decides the order of the
// parts.
QTextTable* appendTable(QTextDocument& doc, int rows, const QTextTableFormat& format) {
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    return c.insertTable(rows, int(format.columnWidthConstraints().size()), format);
}

// Replaces the format of the cell's first block with one that carries only the alignment, and
// returns a cursor there for writing.
QTextCursor cellCursor(QTextTable* table, int row, int column, Qt::Alignment align = Qt::AlignLeft) {
    QTextCursor c = table->cellAt(row, column).firstCursorPosition();
    QTextBlockFormat bf;
    bf.setAlignment(align);
    c.setBlockFormat(bf);
    return c;
}

void alignBottom(QTextTable* table, int row, int column) {
    QTextTableCell cell = table->cellAt(row, column);
    QTextTableCellFormat f = cell.format().toTableCellFormat();
    f.setVerticalAlignment(QTextCharFormat::AlignBottom);
    cell.setFormat(f);
}

QString share(int count, int of) {
    // A protocol without questions has nothing to divide: its shares are zero.
    const double percent = of > 0 ? count * 100.0 / of : 0.0;
    // Example: 2 of 3 is 66.666…%, which fixed4 rounds to 66.67 and then to no decimals, giving "2
    // (67%)".
    return QString::number(count) + QStringLiteral(" (") + Format::fixed4(percent, 0) + QStringLiteral("%)");
}

// The options of a question, one entry each: code, ". ", the mark when `marked` says so, the text.
QString optionList(const QList<ProtAnswer>& answers, bool chosenOnly) {
    // With chosenOnly, only the options the employee chose are listed, and they are marked when
    // chosen and correct; otherwise every option is listed and the correct ones are marked.
    QStringList entries;
    for (const ProtAnswer& a : answers) {
        if (chosenOnly && a.selectAns <= 0)
            continue;
        const bool marked = chosenOnly ? a.corAns == 1 : a.correct == 1;
        entries << QString::number(a.ansCode) + QStringLiteral(". ") +
                       (marked ? QStringLiteral(" <b>(<i>верно</i>)</b> ") : QString()) + a.ansText;
    }
    return entries.join(kLineBreak);
}

} // namespace

// A sheet of 21 × 29.7 cm in the report's units.
QSizeF ReportGeometry::a4() {
    return {21 * Cm, 29.7 * Cm};
}

// Every question adds its ball whatever its class.
void ReportFigures::count(QuestionClass cls, double ball) {
    ++questions;
    points += ball;
    switch (cls) {
    case QuestionClass::Correct:
        ++correct;
        break;
    case QuestionClass::Incomplete:
        ++incomplete;
        break;
    case QuestionClass::Wrong:
        ++wrong;
        break;
    }
}

void ReportFigures::add(const ReportFigures& other) {
    questions += other.questions;
    correct += other.correct;
    wrong += other.wrong;
    incomplete += other.incomplete;
    points += other.points;
}

// State carried from the constructor through addTopic to finish, which moves the document out.
struct ProtocolReport::Impl {
    ProtocolHeader header;
    ReportOptions options;
    std::unique_ptr<QTextDocument> doc = std::make_unique<QTextDocument>();
    // headerTable and resultRow let finish write the result once every question has been counted;
    // topicTable receives one line per topic and then the totals.
    QTextTable* headerTable = nullptr;
    QTextTable* topicTable = nullptr;
    int resultRow = 0;
    int printed = 0; // questions printed so far: the number of the next one is printed + 1
    // The topic of the previous printed question. A question whose topic differs opens with the
    // topic's name, and newTopic is also handed to topRule.
    int lastTemaCode = -1;
    int lastTemaLevel = -1;

    bool withPoints() const { return header.testType != 1; }
    void title();
    void headerBlock();
    void topicHeadings();
    void topicLine(const QString& name, const ReportFigures& f, bool totals);
    void questionBlock(const ProtTopic& topic, const ProtQuestion& q);
    void commission();
};

void ProtocolReport::Impl::title() {
    // The first paragraph is the first page's heading line, filled in when the pages are laid out.
    QTextCursor c(doc.get());
    QTextBlockFormat heading;
    heading.setProperty(PartProperty, int(ReportPart::PageHeader));
    c.setBlockFormat(heading);
    // insertBlock carries the tagged format into the new paragraph; setBlockFormat replaces it, so
    // only the first paragraph stays a heading line.
    c.insertBlock();
    QTextBlockFormat bf;
    bf.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(bf);
    c.insertText(QStringLiteral("ПРОТОКОЛ № %1").arg(header.protCode), boldFormat());
    if (!header.testName.isEmpty()) {
        c.insertBlock(bf);
        writePlain(c, header.testName, boldFormat());
    }
}

void ProtocolReport::Impl::headerBlock() {
    const ProtocolHeader& h = header;
    // Eight rows in a fixed order. finish relies on the result sitting at index 4, set in
    // resultRow below, so adding or moving a row means changing that number. With showNextDate
    // off, the row stays, with an empty label and value.
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Фамилия И.О."), h.fio},
        {QStringLiteral("Дата"), Format::dateTime(h.curDate)},
        {QStringLiteral("Должность"), h.postName},
        {QStringLiteral("Место работы"), h.firmName},
        {QStringLiteral("Результат"), QString()}, // the result is known once every question is counted
        {QStringLiteral("Время тестирования"), Format::value(h.testTime) + QStringLiteral(" мин.")},
        {options.showNextDate ? QStringLiteral("Следующая проверка") : QString(),
         options.showNextDate ? Format::dateTime(h.nextDate) : QString()},
        {options.cardSet ? QStringLiteral("Билет") : QStringLiteral("Программа"), h.progName},
    };
    resultRow = 4;
    headerTable = appendTable(*doc, int(rows.size()), tableFormat(ReportPart::Header, {4 * Cm, 15 * Cm}));
    for (int r = 0; r < rows.size(); ++r) {
        QTextCursor label = cellCursor(headerTable, r, 0);
        writePlain(label, rows.at(r).first, boldFormat());
        QTextCursor value = cellCursor(headerTable, r, 1);
        writePlain(value, rows.at(r).second);
    }
}

void ProtocolReport::Impl::topicHeadings() {
    // The mark scale earns no points: its table has no points column, and the topics take the room.
    const bool points = withPoints();
    // Both width sets add up to 19 cm; the points column's 1.4 cm is taken from the topics column.
    topicTable = appendTable(
        *doc, 1,
        tableFormat(ReportPart::Topics, points ? QList<double>{9.4 * Cm, 1.1 * Cm, 2.4 * Cm, 2.8 * Cm, 1.9 * Cm, 1.4 * Cm}
                                               : QList<double>{10.8 * Cm, 1.1 * Cm, 2.4 * Cm, 2.8 * Cm, 1.9 * Cm}));
    // Under a ticket set the topics column has no caption.
    QStringList headings = {options.cardSet ? QString() : QStringLiteral("<b>Т Е М Ы </b>"),
                            QStringLiteral("<b>Всего </b>"),
                            QStringLiteral("<b>Правильных </b>"),
                            QStringLiteral("<b>Неправильных </b>"),
                            QStringLiteral("<b>Неполных </b>")};
    if (points)
        headings << QStringLiteral("<b>Баллы </b>");
    for (int col = 0; col < headings.size(); ++col) {
        QTextCursor c = cellCursor(topicTable, 0, col);
        writeTagged(c, headings.at(col));
    }
}

// One line of the topic table. The figures sit level with the last line of the topic's name however
// many lines the name takes.
void ProtocolReport::Impl::topicLine(const QString& name, const ReportFigures& f, bool totals) {
    // rows() taken before appendRows is the index of the new last row.
    const int row = topicTable->rows();
    topicTable->appendRows(1);
    const auto wrap = [totals](const QString& s) {
        return totals ? QStringLiteral("<b>") + s + QStringLiteral("</b>") : s;
    };
    QStringList cells = {name, wrap(QString::number(f.questions)), wrap(share(f.correct, f.questions)),
                         wrap(share(f.wrong, f.questions)), wrap(share(f.incomplete, f.questions))};
    // The points cell is added only when the caption row has a points column, so the cell count
    // matches the table's columns.
    if (withPoints())
        cells << wrap(Format::fixed4(f.points, 2));
    for (int col = 0; col < cells.size(); ++col) {
        // The topic name stays top-aligned; only the figures move to the bottom.
        if (col > 0)
            alignBottom(topicTable, row, col);
        QTextCursor c = cellCursor(topicTable, row, col);
        writeTagged(c, cells.at(col));
    }
}

void ProtocolReport::Impl::questionBlock(const ProtTopic& topic, const ProtQuestion& q) {
    const QTextCharFormat bold = boldFormat();
    QFont boldFont = reportFont();
    boldFont.setBold(true);
    // The labels "Вопрос: " and "Ответ: " are as wide as their text, "Все ответы:" is 130 units.
    const double labelWidth =
        qMin(130.0, std::ceil(QFontMetricsF(boldFont).horizontalAdvance(QStringLiteral("Вопрос: "))) + 4);
    QTextTable* t = appendTable(
        *doc, 5, tableFormat(ReportPart::Question, {labelWidth, 130 - labelWidth, ContentWidth - 130}));
    // Five rows by three columns. Row 0 is the heading across all columns, row 1 the question
    // label and text, row 2 the counts across all columns, row 3 the answer label and the chosen
    // options, and row 4 the "Все ответы:" label over two columns with every option in the third.
    t->mergeCells(0, 0, 1, 3);
    t->mergeCells(1, 1, 1, 2);
    t->mergeCells(2, 0, 1, 3);
    t->mergeCells(3, 1, 1, 2);
    t->mergeCells(4, 0, 1, 2);

    // Counted before the heading is built, so the first printed question is number 1 and skipped
    // questions take no number; the second figure is the question's own code.
    ++printed;
    const bool newTopic = topic.temaCode != lastTemaCode || topic.temaLevel != lastTemaLevel;
    QStringList heading;
    // When only wrong answers are printed, the first block also carries the section's title.
    if (printed == 1 && !options.allQuestions)
        heading << QStringLiteral("<u>Неверные ответы</u>");
    if (newTopic)
        heading << QStringLiteral("<u>ТЕМА: ") + topic.temaName + QStringLiteral("</u>");
    heading << QStringLiteral("ВОПРОС № %1 - %2").arg(printed).arg(q.sysQuestCode);
    // Stored after the comparison, so the next question of the same topic gets no topic line.
    lastTemaCode = topic.temaCode;
    lastTemaLevel = topic.temaLevel;
    topRule(t, 0, 0, newTopic);
    QTextCursor c = cellCursor(t, 0, 0, Qt::AlignHCenter);
    writeTagged(c, heading.join(kLineBreak), bold);

    c = cellCursor(t, 1, 0);
    writePlain(c, QStringLiteral("Вопрос: "), bold);
    c = cellCursor(t, 1, 1);
    writeTagged(c, q.questText);

    c = cellCursor(t, 2, 0);
    writeTagged(c, QStringLiteral("<b>               Всего ответов: <i>") + QString::number(q.ansCnt) +
                       QStringLiteral("</i>             ") + QStringLiteral("Выбрано: <i>") +
                       QString::number(q.selAns) + QStringLiteral("</i>             ") +
                       QStringLiteral("Из них правильных: <i>") + QString::number(q.corrAns) +
                       QStringLiteral("</i></b>"));

    c = cellCursor(t, 3, 0);
    writePlain(c, QStringLiteral("Ответ: "), bold);
    c = cellCursor(t, 3, 1);
    // A question with no option rows shows "Ответов нет" in place of the chosen options, and its
    // list of all options is then empty.
    writeTagged(c, q.answers.isEmpty() ? QStringLiteral("<i>Ответов нет</i>") : optionList(q.answers, true));

    c = cellCursor(t, 4, 0);
    writePlain(c, QStringLiteral("      Все ответы:"), bold);
    c = cellCursor(t, 4, 2);
    writeTagged(c, optionList(q.answers, false));
}

// The commission, one member a line with the line he signs on, and the date of the test.
void ProtocolReport::Impl::commission() {
    QStringList members;
    // CRLF and LF both separate members; lines of whitespace only are dropped and the others are
    // kept as written. With no examiner text the table has only the date row.
    for (const QString& line : QString(header.examiner).replace(kLineBreak, QStringLiteral("\n")).split(u'\n'))
        if (!line.trimmed().isEmpty())
            members << line;
    QTextTableFormat f = tableFormat(ReportPart::Commission, {11 * Cm, 8 * Cm});
    f.setTopMargin(1 * Cm);
    f.setCellPadding(3);
    QTextTable* t = appendTable(*doc, int(members.size()) + 1, f);
    topRule(t, 0, 0, true);
    topRule(t, 0, 1, true);
    for (int r = 0; r < members.size(); ++r) {
        QTextCursor c = cellCursor(t, r, 0);
        writePlain(c, members.at(r), boldFormat());
        c = cellCursor(t, r, 1);
        writePlain(c, QStringLiteral("______________________ (подпись)"));
        alignBottom(t, r, 1);
    }
    QTextCursor c = cellCursor(t, int(members.size()), 0);
    // The date comes from CURDATE converted to a date and time; when that is not valid the line
    // reads "Дата: " alone.
    const QDateTime date = header.curDate.toDateTime();
    writePlain(c, QStringLiteral("Дата: ") + (date.isValid() ? ru::date(date.date()) : QString()), boldFormat());
}

// The three opening parts are written here in document order, and addTopic appends after them.
ProtocolReport::ProtocolReport(const ProtocolHeader& header, const ReportOptions& options)
    : d(std::make_unique<Impl>()) {
    d->header = header;
    d->options = options;
    d->doc->setDefaultFont(reportFont());
    d->doc->setMetaInformation(QTextDocument::DocumentTitle,
                               QStringLiteral("Протокол %1").arg(header.protCode));
    // The name every page's heading line carries.
    d->doc->setProperty(kEmployeeProperty, header.fio);
    d->title();
    d->headerBlock();
    d->topicHeadings();
}

ProtocolReport::~ProtocolReport() = default;

// Each question is counted whether or not it is printed, and questionDone fires once per question.
// A topic without questions adds nothing to the table and nothing to the totals.
void ProtocolReport::addTopic(const ProtTopic& topic, const std::function<void()>& questionDone) {
    ReportFigures figures;
    for (const ProtQuestion& q : topic.questions) {
        figures.count(classify(d->header.testType, q.ansCnt, q.selAns, q.corrAns), q.ball);
        if (d->options.allQuestions || !fullyAnswered(q.ansCnt, q.selAns, q.corrAns))
            d->questionBlock(topic, q);
        if (questionDone)
            questionDone();
    }
    m_totals.add(figures);
    if (figures.questions > 0)
        d->topicLine(QStringLiteral("  ") + topic.temaName, figures, false);
}

// Must follow the last addTopic and be called once: the document is moved out at the end, leaving
// the report without one.
std::unique_ptr<QTextDocument> ProtocolReport::finish() {
    if (!d->options.cardSet)
        d->topicLine(QStringLiteral("  <b>И Т О Г О :<b>"), m_totals, true);

    const ProtocolHeader& h = d->header;
    // The maximum here is CORRECT times the questions counted, not QUESTCNT. Example: mark 7.916…,
    // CORRECT 1 and 10 questions give 7.92 and 10.00, written with the locale's separator.
    const QString result = h.testType == 2 || h.testType == 3
                               // A number written with decimals takes the genitive singular: "0,67 балла".
                               ? Format::fixed4(h.mark.toDouble(), 2) + QStringLiteral(" балла из ") +
                                     Format::fixed4(h.correct * m_totals.questions, 2)
                               : Format::mark(h.mark);
    QTextCursor c = cellCursor(d->headerTable, d->resultRow, 1);
    writePlain(c, result);

    d->commission();
    // Pagination runs last, once the document holds every part it has to measure.
    paginate(*d->doc, ReportGeometry::a4());
    return std::move(d->doc);
}

std::unique_ptr<QTextDocument> buildProtocolReport(db::Transaction& tr, int protCode,
                                                   const ReportOptions& options,
                                                   const ReportProgress& progress) {
    // A code with no header row still gets a printout, built from an empty header that carries
    // only the code.
    ProtocolHeader header = ProtocolDb::readHeader(tr, protCode).value_or(ProtocolHeader{});
    header.protCode = protCode;
    const QList<ProtTopic> topics = ProtocolDb::readTopics(tr, protCode);
    // The progress total is the header's QUESTCNT, while questionDone fires once for each question
    // actually read.
    if (progress.started)
        progress.started(header.questCnt);
    ProtocolReport report(header, options);
    // Each topic is a copy that gets its questions just before it is added, so only one topic's
    // questions are held at a time.
    for (ProtTopic topic : topics) {
        topic.questions = ProtocolDb::readTopicQuestions(tr, protCode, topic.temaCode, topic.temaLevel);
        report.addTopic(topic, progress.questionDone);
        if (progress.topicDone)
            progress.topicDone();
    }
    return report.finish();
}

ReportPart partOf(const QTextTable* table) {
    // A null table gives ReportPart::None.
    return table ? ReportPart(table->format().intProperty(PartProperty)) : ReportPart::None;
}

QList<QTextTable*> reportTables(const QTextDocument& doc, ReportPart part) {
    QList<QTextTable*> tables;
    // Only tables directly in the root frame are seen; tables nested inside cells are not.
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame); table && partOf(table) == part)
            tables << table;
    return tables;
}

QString cellText(const QTextTable* table, int row, int column) {
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor c = cell.firstCursorPosition();
    // The selection spans every paragraph of the cell, and their separators become \n.
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

namespace {

QList<QTextBlock> headingBlocks(const QTextDocument& doc) {
    QList<QTextBlock> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().intProperty(PartProperty) == int(ReportPart::PageHeader))
            blocks << b;
    return blocks;
}

// A null text clears the block's format, so the paragraph stops being a heading line, and inserts
// nothing. Any other text tags the block, sets a right tab 4 units inside the content width so the
// page number sits at the right edge, and sets the page break.
void setHeading(const QTextBlock& block, const QString& text, bool breakBefore) {
    QTextCursor c(block);
    c.movePosition(QTextCursor::StartOfBlock);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QTextBlockFormat bf;
    if (!text.isNull()) {
        bf.setProperty(PartProperty, int(ReportPart::PageHeader));
        bf.setTabPositions({QTextOption::Tab(ContentWidth - 4, QTextOption::RightTab)});
        bf.setBottomMargin(6);
        bf.setPageBreakPolicy(breakBefore ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    }
    c.setBlockFormat(bf);
    QTextCharFormat cf;
    QFont small = reportFont();
    small.setPixelSize(11);
    cf.setFont(small);
    c.insertText(text, cf);
}

// The top-level tables of the document in order: the blocks the pages are made of.
QList<QTextTable*> pageBlocks(const QTextDocument& doc) {
    QList<QTextTable*> tables;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables << table;
    return tables;
}

} // namespace

void paginate(QTextDocument& doc, const QSizeF& sheet, const QMarginsF& margins) {
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setLeftMargin(margins.left());
    root.setTopMargin(margins.top());
    root.setRightMargin(margins.right());
    root.setBottomMargin(margins.bottom());
    doc.rootFrame()->setFrameFormat(root);
    doc.setPageSize(sheet);

    // What an earlier layout did goes first; the first paragraph stays the first page's heading.
    const QList<QTextBlock> earlier = headingBlocks(doc);
    // The first paragraph keeps a single space, so it stays tagged and still has a line's height
    // to measure. Every other old heading is untagged and emptied.
    for (const QTextBlock& b : earlier)
        setHeading(b, b == doc.begin() ? QString(u' ') : QString(), false);
    if (earlier.isEmpty() || earlier.first() != doc.begin())
        return; // not a printout: nothing to head

    const double pageHeight = sheet.height();
    const double usable = pageHeight - margins.top() - margins.bottom();
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    // Each page's heading line takes this height, so a table that fits must leave room for it.
    const double headingHeight = layout->blockBoundingRect(doc.begin()).height();
    // Layout y positions run on through the pages, so page n covers n·pageHeight up to
    // (n+1)·pageHeight; with a page height of 1000, y = 2350 falls on page 2.
    const auto pageOf = [pageHeight](double y) { return int(std::floor(y / pageHeight)); };
    // A block starts a new page behind its heading line: the paragraph that separates it from the
    // block before.
    const auto startPage = [&](QTextTable* t) { setHeading(doc.findBlock(t->firstPosition() - 1), QStringLiteral(" "), true); };
    const auto startsPage = [&](QTextTable* t) {
        const QTextBlock before = doc.findBlock(t->firstPosition() - 1);
        return before.blockFormat().intProperty(PartProperty) == int(ReportPart::PageHeader);
    };

    const QList<QTextTable*> blocks = pageBlocks(doc);
    int page = 0;
    for (int i = 0; i < blocks.size(); ++i) {
        QTextTable* t = blocks[i];
        const QRectF r = layout->frameBoundingRect(t);
        const int top = pageOf(r.top());
        // One unit is taken off the bottom, so a table ending exactly on a page boundary counts as
        // on the page above.
        const int bottom = pageOf(r.bottom() - 1);
        if (top == page && bottom == page)
            continue;
        const bool fits = r.height() <= usable - headingHeight;
        if (!fits && top == page) {
            // Longer than a page: it runs on from here.
            page = bottom;
            continue;
        }
        // The commission takes the block before it to its page rather than stand alone.
        if (partOf(t) == ReportPart::Commission && i > 0 && partOf(blocks[i - 1]) != ReportPart::Header &&
            !startsPage(blocks[i - 1]) && fits)
            startPage(blocks[i - 1]);
        else
            startPage(t);
        // Measured again after the break: the page the table now ends on is where the next table
        // is checked from.
        page = pageOf(layout->frameBoundingRect(t).bottom() - 1);
    }

    // Page numbers are written last, once every break is placed and pageCount is final.
    const QString employee = doc.property(kEmployeeProperty).toString();
    const int pages = doc.pageCount();
    for (const QTextBlock& b : headingBlocks(doc)) {
        const int number = pageOf(layout->blockBoundingRect(b).top()) + 1;
        // Every heading but the first sets its break again, so rewriting the text keeps the pages
        // starting where they were placed.
        setHeading(b, employee + QStringLiteral("\tСтраница %1 из %2").arg(number).arg(pages), b != doc.begin());
    }
}

QStringList pageHeaders(const QTextDocument& doc) {
    QStringList texts;
    for (const QTextBlock& b : headingBlocks(doc))
        texts << b.text();
    return texts;
}

} // namespace protocols
