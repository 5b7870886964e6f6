/*
 * Turns computed question statistics into the captions, tooltips, cell texts, sort keys, row
 * colours, CSV bytes and printed document shared by the window, the export and the printout.
 * statCell and neverCell both send their first five columns through questionCell. The CSV
 * functions and buildStatReport produce their rows by calling the same cell functions through
 * protocols::tableCells, so a change to a cell shows up in every output. Each caption list has one
 * entry per column of its enum, in the enum's order, before Count.
 */
#include "bankcraft/core/QuestStatsReport.h"

#include "RussianText.h"
#include "protocols/CsvFile.h"
#include "protocols/ReportTable.h"

#include <QTextCursor>
#include <QTextDocument>
#include <limits>

namespace bankcraft {

namespace {

const QString kTitle = QStringLiteral("Статистика вопросов");
const QString kNeverTitle = QStringLiteral("Не задававшиеся вопросы");
constexpr int kTextStart = 150;

// A missing value becomes an empty cell, not zero.
QString share(const std::optional<double>& value) {
    return value ? ru::number(*value, 2) : QString();
}

// A missing value sorts below every real one. Example: a point-biserial of -0.3 still sorts above
// a missing one.
QVariant sortable(const std::optional<double>& value) {
    return value ? *value : -std::numeric_limits<double>::max();
}

// The columns both lists begin with: code, level, topic, document and the text's beginning.
static_assert(int(StatColumn::Text) == int(NeverColumn::Text) &&
              int(StatColumn::Code) == int(NeverColumn::Code));
// statCell converts a StatColumn to a NeverColumn by value, which the assertion above ties
// together at Code and Text.
QString questionCell(const QuestKey& key, const QString& topic, const QString& document, const QString& text,
                     NeverColumn column) {
    switch (column) {
    case NeverColumn::Code:
        return QString::number(key.code);
    case NeverColumn::Level:
        return QString::number(key.level);
    case NeverColumn::Topic:
        return topic;
    case NeverColumn::Document:
        return document;
    case NeverColumn::Text:
        return textStart(text);
    // Count is not a real column, so it falls through to an empty cell.
    case NeverColumn::Count:
        break;
    }
    return {};
}

} // namespace

// Eleven captions, one for each StatColumn from Code to Flags.
QStringList statCaptions() {
    return {QStringLiteral("Код"),      QStringLiteral("Уровень"),  QStringLiteral("Тема"),
            QStringLiteral("Документ"), QStringLiteral("Вопрос"),   QStringLiteral("N"),
            QStringLiteral("p"),        QStringLiteral("Частично"), QStringLiteral("r"),
            QStringLiteral("D"),        QStringLiteral("Отметки")};
}

QStringList neverCaptions() {
    return {QStringLiteral("Код"), QStringLiteral("Уровень"), QStringLiteral("Тема"),
            QStringLiteral("Документ"), QStringLiteral("Вопрос")};
}

QStringList optionCaptions() {
    return {QStringLiteral("Код"),    QStringLiteral("Вариант ответа"), QStringLiteral("Ключ"),
            QStringLiteral("Выбран"), QStringLiteral("Лучшие 27%"),     QStringLiteral("Худшие 27%")};
}

// Codes, texts and flags have no hint, so their tooltip is empty.
QString statHint(StatColumn column) {
    switch (column) {
    case StatColumn::Asked:
        return QStringLiteral("Сколько раз вопрос задавался");
    case StatColumn::Facility:
        return QStringLiteral("Доля полностью верных ответов");
    case StatColumn::Partial:
        return QStringLiteral("Доля ответов, где выбрана часть верных вариантов и ни одного неверного");
    case StatColumn::PointBiserial:
        return QStringLiteral("Связь верного ответа на вопрос с долей верных ответов на остальные вопросы "
                              "протокола (точечно-бисериальная корреляция)");
    case StatColumn::Discrimination:
        return QStringLiteral("Разность доли верных ответов у лучших и худших 27% протоколов");
    default:
        return {};
    }
}

// simplified() turns line breaks and runs of blanks into single spaces and trims the ends. A
// 200-character line becomes its first 150 characters plus "…", which is 151 in all, while a line
// of exactly 150 stays whole.
QString textStart(const QString& text) {
    const QString line = text.simplified();
    return line.size() > kTextStart ? line.left(kTextStart) + QStringLiteral("…") : line;
}

QString statCell(const QuestionStat& s, StatColumn column) {
    switch (column) {
    case StatColumn::Code:
    case StatColumn::Level:
    case StatColumn::Topic:
    case StatColumn::Document:
    case StatColumn::Text:
        // A question no longer in the bank shows a fixed marker in place of its document name, but
        // keeps its topic.
        return questionCell(s.key, s.topic, s.inBank ? s.document : QStringLiteral("нет в базе"), s.text,
                            NeverColumn(column));
    case StatColumn::Asked:
        return QString::number(s.asked);
    case StatColumn::Facility:
        // Facility and partial share always exist. Point-biserial and discrimination are optional
        // and may be empty.
        return ru::number(s.facility(), 2);
    case StatColumn::Partial:
        return ru::number(s.partialShare(), 2);
    case StatColumn::PointBiserial:
        return share(s.pointBiserial);
    case StatColumn::Discrimination:
        return share(s.discrimination());
    case StatColumn::Flags:
        return s.flagText();
    case StatColumn::Count:
        break;
    }
    return {};
}

// Figures are returned as numbers, so 10 sorts after 9 rather than between 1 and 2. Topic,
// document, text and flags sort by their shown text.
QVariant statSortValue(const QuestionStat& s, StatColumn column) {
    switch (column) {
    case StatColumn::Code:
        return s.key.code;
    case StatColumn::Level:
        return s.key.level;
    case StatColumn::Asked:
        return s.asked;
    case StatColumn::Facility:
        return s.facility();
    case StatColumn::Partial:
        return s.partialShare();
    case StatColumn::PointBiserial:
        return sortable(s.pointBiserial);
    case StatColumn::Discrimination:
        return sortable(s.discrimination());
    default:
        return statCell(s, column);
    }
}

// CheckKey is tested first, so a question flagged both for its key and as too easy gets the first
// colour.
QColor statRowColour(const QuestionStat& s) {
    if (s.has(QuestFlag::CheckKey))
        return QColor(0xFF, 0x99, 0x99);
    if (s.has(QuestFlag::TooEasy) || s.has(QuestFlag::TooHard))
        return QColor(0xFF, 0xFF, 0x80);
    return {};
}

QString neverCell(const BankQuestion& q, NeverColumn column) {
    return questionCell(q.key, q.topic, q.document, q.text, column);
}

// The option's text comes from the caller, not from OptionStat.
QString optionCell(const OptionStat& o, const QString& text, OptionColumn column) {
    switch (column) {
    case OptionColumn::Code:
        return QString::number(o.ansCode);
    case OptionColumn::Text:
        return text;
    case OptionColumn::Key:
        // Only keyed options are marked; the others leave the cell empty.
        return o.keyed ? QStringLiteral("верный") : QString();
    case OptionColumn::Overall:
        return ru::number(o.rate, 2);
    case OptionColumn::Top:
        return share(o.top);
    case OptionColumn::Bottom:
        return share(o.bottom);
    case OptionColumn::Count:
        break;
    }
    return {};
}

// The programme and test-type parts are added only when their names are non-empty, and all parts
// are joined with semicolons.
QString statFilterText(const QuestStatsFilter& filter) {
    QStringList parts{QStringLiteral("Период: ") + ru::date(filter.from) + QStringLiteral(" – ") +
                      ru::date(filter.to)};
    if (!filter.progName.isEmpty())
        parts << QStringLiteral("программа: ") + filter.progName;
    if (!filter.testName.isEmpty())
        parts << QStringLiteral("тип тестирования: ") + filter.testName;
    return parts.join(QStringLiteral("; "));
}

QString statTotals(const QuestStats& stats) {
    return QStringLiteral("Протоколов: ") + QString::number(stats.protocols) +
           QStringLiteral("; вопросов: ") + QString::number(stats.questions.size());
}

// The caption row comes first, then one row per question, built with the same cells as the window.
QByteArray statCsv(const QList<QuestionStat>& rows) {
    return protocols::csvText(QList<QStringList>{statCaptions()} +
                              protocols::tableCells<StatColumn>(rows, statCell));
}

QByteArray neverCsv(const QList<BankQuestion>& rows) {
    return protocols::csvText(QList<QStringList>{neverCaptions()} +
                              protocols::tableCells<NeverColumn>(rows, neverCell));
}

std::unique_ptr<QTextDocument> buildStatReport(const QuestStats& stats, const QuestStatsFilter& filter) {
    using namespace protocols;
    auto doc = std::make_unique<QTextDocument>();
    doc->setMetaInformation(QTextDocument::DocumentTitle, kTitle);
    QTextCursor c(doc.get());
    // The title is centred and bold, followed by the filter and the totals, in that order.
    reportParagraph(c, kTitle, reportFont(16, true), Qt::AlignHCenter, true);
    reportParagraph(c, statFilterText(filter), reportFont(12, false), Qt::AlignHCenter);
    reportParagraph(c, statTotals(stats), reportFont(12, false), Qt::AlignLeft);
    // The text takes the most room; codes and figures little.
    reportTable(c, statCaptions(), {5, 5, 12, 14, 28, 5, 5, 6, 5, 5, 10},
                protocols::tableCells<StatColumn>(stats.questions, statCell),
                [&](int row) { return statRowColour(stats.questions[row]); });
    // With no never-asked questions, the document ends after the statistics table, without even a
    // heading for them.
    if (stats.neverAsked.isEmpty())
        return doc;
    reportParagraph(c, kNeverTitle + QStringLiteral(": ") + QString::number(stats.neverAsked.size()),
                    reportFont(14, true), Qt::AlignLeft);
    // Each width list sums to 100 and has one entry per caption: eleven for the statistics table
    // above and five here.
    reportTable(c, neverCaptions(), {6, 6, 18, 20, 50},
                protocols::tableCells<NeverColumn>(stats.neverAsked, neverCell));
    return doc;
}

} // namespace bankcraft
