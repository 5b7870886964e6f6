#pragma once
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

struct Settings;
namespace db {
class Connection;
}

namespace bankcraft {

class ProgressSink;

// Rows written per table, in the order of the copy.
using CopyCounts = QList<QPair<QString, int>>;

// What an export takes: the whole bank, or only the marked programmes (by code, whatever their
// level) with their questions, memberships and tests, or with every question when `allQuestions`.
struct ExportChoice {
    bool byProgrammes = false;
    QSet<int> programmes;
    bool allQuestions = false;

    static ExportChoice wholeBank() { return {}; }
    static ExportChoice ofProgrammes(QSet<int> codes, bool allQuestions) {
        return {true, std::move(codes), allQuestions};
    }
};

// Writes an update package: a new database (see NewDatabase) with the bank's topics,
// documents, pairs, questions, answers and SYS rows, the "CurLevel" row one above the bank's. The
// bank is read in one snapshot and never written. Throws db::Error; the new database is then
// removed and nothing remains of it.
CopyCounts prepareUpdatePackage(db::Connection& bank, const QString& file, const Settings& settings,
                                ProgressSink& progress);

// Writes an export: a new database with the chosen part of the bank, its SYS rows unchanged, its
// testing types, and its code generators (all but the card sets') at the bank's values. Question
// cards are not exported. Throws db::Error as above, also when a marked code has no programme.
CopyCounts exportBank(db::Connection& bank, const QString& file, const Settings& settings,
                      const ExportChoice& choice, ProgressSink& progress);

// The generators an export carries over, in the order they are copied.
const QStringList& exportedGenerators();

} // namespace bankcraft
