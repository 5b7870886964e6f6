/*
 * Turns due-list rows into text. dueCell gives one cell and dueCaptions the matching captions, and
 * dueCells runs dueCell over every row and column, so the CSV file and the printed table share the
 * same texts. dueFilterText and dueTitle make the printout's heading lines, and buildDueReport
 * lays them out with the row count and a coloured table in a new QTextDocument. Each function
 * takes today from its caller, so the days left and the colours follow that date and not the
 * clock.
 */
#include "protocols/DueListReport.h"

#include "RussianText.h"
#include "protocols/CsvFile.h"
#include "protocols/ProtocolData.h"
#include "protocols/ReportTable.h"

#include <QTextCursor>
#include <QTextDocument>

namespace protocols {

namespace {

// Used both for the document's metadata title and for its first paragraph, through dueTitle.
const QString kTitle = QStringLiteral("Сроки проверки знаний");

// Hands dueCell, bound to today, to tableCells for every row and DueColumn. dueCaptions lists the
// nine captions in the same column order, so changing one means changing the other.
QList<QStringList> dueCells(const QList<DueRow>& rows, const QDate& today) {
    return tableCells<DueColumn>(rows,
                                 [&today](const DueRow& r, DueColumn c) { return dueCell(r, c, today); });
}

} // namespace

QStringList dueCaptions() {
    return {QStringLiteral("ФИО"),
            QStringLiteral("Предприятие"),
            QStringLiteral("Должность"),
            QStringLiteral("Программа / билеты"),
            QStringLiteral("Тип тестирования"),
            QStringLiteral("Последняя проверка"),
            QStringLiteral("Результат"),
            QStringLiteral("Следующая проверка"),
            QStringLiteral("Осталось дней")};
}

QString dueCell(const DueRow& row, DueColumn column, const QDate& today) {
    switch (column) {
    case DueColumn::Fio:
        return row.fio;
    case DueColumn::Firm:
        return row.firmName;
    case DueColumn::Post:
        return row.postName;
    case DueColumn::Programme:
        return row.programmeText();
    case DueColumn::TestName:
        return row.testName;
    case DueColumn::LastDate:
        // A row never tested shows the fixed words. A tested row with no test time shows nothing
        // rather than a date.
        if (!row.tested)
            return QStringLiteral("не проверялся");
        return row.testedAt ? ru::date(row.lastDay()) : QString();
    case DueColumn::Result:
        return row.tested ? Format::shownMark(row.mark) : QString();
    case DueColumn::NextDate:
        return row.nextDate.isValid() ? ru::date(row.nextDate) : QString();
    case DueColumn::DaysLeft: {
        const std::optional<int> left = row.daysLeft(today);
        return left ? QString::number(*left) : QString();
    }
    // Count names no column, so it falls through to an empty cell.
    case DueColumn::Count:
        break;
    }
    return {};
}

QString dueFilterText(const DueFilter& filter) {
    QStringList parts;
    switch (filter.period) {
    case DuePeriod::Overdue:
        parts << QStringLiteral("Просрочено");
        break;
    case DuePeriod::Soon:
        // ru::counted is given the three noun forms and chooses among them by filter.days.
        parts << QStringLiteral("В ближайшие ") + ru::counted(filter.days, QStringLiteral("день"),
                                                              QStringLiteral("дня"), QStringLiteral("дней"));
        break;
    case DuePeriod::All:
        parts << QStringLiteral("Все");
        break;
    }
    if (!filter.firmName.isEmpty())
        parts << QStringLiteral("предприятие: ") + filter.firmName;
    if (!filter.postName.isEmpty())
        parts << QStringLiteral("должность: ") + filter.postName;
    if (!filter.programme.isEmpty())
        parts << QStringLiteral("программа: ") + filter.programme;
    // A name made only of spaces adds nothing; otherwise inner runs of whitespace are collapsed
    // before the name is quoted.
    if (!filter.name.trimmed().isEmpty())
        parts << QStringLiteral("ФИО содержит «") + filter.name.simplified() + QStringLiteral("»");
    if (filter.untested)
        parts << QStringLiteral("с не проверявшимися");
    return parts.join(QStringLiteral("; "));
}

QString dueTitle(const QDate& today) {
    return kTitle + QStringLiteral(" на ") + ru::date(today);
}

QByteArray dueCsv(const QList<DueRow>& rows, const QDate& today) {
    // The captions are added as one more row of cells ahead of the data, so the file's first line
    // heads the same nine columns.
    return csvText(QList<QStringList>{dueCaptions()} + dueCells(rows, today));
}

std::unique_ptr<QTextDocument> buildDueReport(const QList<DueRow>& rows, const DueFilter& filter,
                                              const QDate& today) {
    // The title, the filter line, the count line and the table are written in that order through
    // one cursor. The colour callback looks up rows by table row index, which relies on the cells
    // being built from rows in the same order.
    auto doc = std::make_unique<QTextDocument>();
    doc->setMetaInformation(QTextDocument::DocumentTitle, dueTitle(today));
    QTextCursor c(doc.get());
    reportParagraph(c, dueTitle(today), reportFont(16, true), Qt::AlignHCenter, true);
    reportParagraph(c, dueFilterText(filter), reportFont(12, false), Qt::AlignHCenter);
    // Counts the rows it is given, whatever filter produced them.
    reportParagraph(c, QStringLiteral("Записей: ") + QString::number(rows.size()), reportFont(12, false),
                    Qt::AlignLeft);

    // The name and the programme take the most room; dates and figures little.
    reportTable(c, dueCaptions(), {17, 12, 12, 17, 11, 8, 7, 8, 8}, dueCells(rows, today),
                [&](int row) { return dueRowColour(rows[row], today, filter.days); });
    return doc;
}

} // namespace protocols
