#include "protocols/DueListReport.h"

#include "Cp1251.h"
#include "RussianText.h"
#include "protocols/ProtocolData.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>

namespace protocols {

namespace {

const QString kTitle = QStringLiteral("Сроки проверки знаний");

QString csvField(const QString& text) {
    static const QString special = QStringLiteral(";\"\r\n");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); }))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QTextCharFormat textFormat(int pixelSize, bool bold) {
    QTextCharFormat f;
    QFont font = f.font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    f.setFont(font);
    return f;
}

void paragraph(QTextCursor& c, const QString& text, const QTextCharFormat& format, Qt::Alignment align,
               bool first = false) {
    QTextBlockFormat block;
    block.setAlignment(align);
    block.setBottomMargin(4);
    if (first)
        c.setBlockFormat(block);
    else
        c.insertBlock(block);
    c.insertText(text, format);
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
    QString text;
    const auto line = [&text](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        text += quoted.join(u';') + QStringLiteral("\r\n");
    };
    line(dueCaptions());
    for (const DueRow& r : rows) {
        QStringList fields;
        for (int c = 0; c < int(DueColumn::Count); ++c)
            fields << dueCell(r, DueColumn(c), today);
        line(fields);
    }
    return cp1251::fromUnicode(text);
}

std::unique_ptr<QTextDocument> buildDueReport(const QList<DueRow>& rows, const DueFilter& filter,
                                              const QDate& today) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setMetaInformation(QTextDocument::DocumentTitle, dueTitle(today));
    QTextCursor c(doc.get());
    paragraph(c, dueTitle(today), textFormat(16, true), Qt::AlignHCenter, true);
    paragraph(c, dueFilterText(filter), textFormat(12, false), Qt::AlignHCenter);
    paragraph(c, QStringLiteral("Записей: ") + QString::number(rows.size()), textFormat(12, false),
              Qt::AlignLeft);

    const QStringList captions = dueCaptions();
    QTextTableFormat tf;
    tf.setHeaderRowCount(1);
    tf.setCellPadding(2);
    tf.setCellSpacing(0);
    tf.setBorder(0.5);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The name and the programme take the most room; dates and figures little.
    const QList<double> widths = {17, 12, 12, 17, 11, 8, 7, 8, 8};
    QList<QTextLength> lengths;
    for (double w : widths)
        lengths << QTextLength(QTextLength::PercentageLength, w);
    tf.setColumnWidthConstraints(lengths);
    QTextTable* table = c.insertTable(int(rows.size()) + 1, int(captions.size()), tf);

    const QTextCharFormat head = textFormat(11, true);
    const QTextCharFormat body = textFormat(11, false);
    for (int col = 0; col < captions.size(); ++col)
        table->cellAt(0, col).firstCursorPosition().insertText(captions[col], head);
    for (int r = 0; r < rows.size(); ++r) {
        const QColor colour = dueRowColour(rows[r], today, filter.days);
        for (int col = 0; col < captions.size(); ++col) {
            QTextTableCell cell = table->cellAt(r + 1, col);
            if (colour.isValid()) {
                QTextCharFormat cf = cell.format();
                cf.setBackground(colour);
                cell.setFormat(cf);
            }
            cell.firstCursorPosition().insertText(dueCell(rows[r], DueColumn(col), today), body);
        }
    }
    return doc;
}

} // namespace protocols
