#pragma once
#include "bankcraft/core/QuestionStats.h"

#include <QByteArray>
#include <QColor>
#include <QStringList>
#include <QVariant>
#include <memory>

class QTextDocument;

namespace bankcraft {

// The question statistics as the window, the CSV file and the printout show them: the same columns
// and texts everywhere.

enum class StatColumn {
    Code,
    Level,
    Topic,
    Document,
    Text,
    Asked,
    Facility,
    Partial,
    PointBiserial,
    Discrimination,
    Flags,
    Count
};
enum class NeverColumn { Code, Level, Topic, Document, Text, Count };
enum class OptionColumn { Code, Text, Key, Overall, Top, Bottom, Count };

QStringList statCaptions();
QStringList neverCaptions();
QStringList optionCaptions();
// What a column's caption means, for its tooltip.
QString statHint(StatColumn column);

// Shares with two decimals the Russian way ("0,85"), an empty cell for a value that does not exist;
// the text by its beginning, on one line.
QString statCell(const QuestionStat& s, StatColumn column);
QString neverCell(const BankQuestion& q, NeverColumn column);
QString optionCell(const OptionStat& o, const QString& text, OptionColumn column);
// What a header click sorts by: figures as figures, a missing one below every other.
QVariant statSortValue(const QuestionStat& s, StatColumn column);
// A row's background: red for a key to check, yellow for a question too easy or too hard; invalid
// otherwise.
QColor statRowColour(const QuestionStat& s);

// The beginning of a question's text as a list shows it: line breaks as blanks, cut after 150
// characters with "…".
QString textStart(const QString& text);

// The filter in words: "Период: 01.01.2026 – 31.12.2026; программа: Охрана труда".
QString statFilterText(const QuestStatsFilter& filter);

// What was counted: "Протоколов: 120; вопросов: 45".
QString statTotals(const QuestStats& stats);

QByteArray statCsv(const QList<QuestionStat>& rows);
QByteArray neverCsv(const QList<BankQuestion>& rows);

// The printout: the heading with the filter and the number of protocols, the statistics (rows
// coloured as on the screen) and the questions never asked.
std::unique_ptr<QTextDocument> buildStatReport(const QuestStats& stats, const QuestStatsFilter& filter);

} // namespace bankcraft
