#pragma once
#include <QString>
#include <QStringList>

namespace db {
class Transaction;
}

namespace bankcraft {

// Which questions go into the text: those of one topic-document pair, of a document in every topic it
// is linked to, or of a topic with all its documents.
struct TextExportScope {
    enum class Kind { Pair, Document, Topic };
    Kind kind = Kind::Pair;
    int temaCode = 0;
    int temaLevel = 0;
    int docCode = 0;
    int docLevel = 0;
};

struct TextExport {
    QString text; // in the import format, lines ended by CR LF
    int questions = 0;
    // Questions the format cannot hold (a line of a text that would read as a tag of the format);
    // when there are any, the text is not to be written.
    QStringList problems;
};

// Writes the questions of the scope in our own import format, in the order of their place (section,
// chapter, paragraph, number), so that importing the text into an empty pair gives the same
// questions, answers, places and texts back (the numbers of a group are given anew from 1, so a
// group whose numbers have gaps comes back without them).
TextExport exportQuestionText(db::Transaction& tr, const TextExportScope& scope);

// What is said when questions cannot be written: the refusal and the questions, a line each.
QString problemsText(const QStringList& problems);

// Writes the text to `file` in Windows-1251, whole or not at all; false with the reason in `error`.
bool writeTextFile(const QString& file, const QString& text, QString* error);

} // namespace bankcraft
