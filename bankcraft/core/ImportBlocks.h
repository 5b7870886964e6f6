#pragma once
#include <QList>
#include <QString>

#include <optional>

namespace bankcraft {

// The questions an import text gives, in the form every import format produces and the one writer
// stores: each question with its place in the document, its wording and its options in order.

struct ParsedAnswer {
    QString text;
    int correct = 0; // 1 right, 0 wrong
};

struct ParsedQuestion {
    int razdCode = 0;
    int glavaCode = 0;
    int paraCode = 0;
    QString text;
    QList<ParsedAnswer> answers;
};

using ParsedQuestions = QList<ParsedQuestion>;

// A question's place in its document: section, chapter and paragraph. GIFT and Aiken texts carry
// none, so the user gives it once for the whole text.
struct QuestionPlace {
    int razdCode = 1;
    int glavaCode = 1;
    int paraCode = 1;
};

// A line of the import text as the panel holds it: its number from 1, the position of its first
// character in the whole text and its length as written, so that the panel can select it.
struct TextSpan {
    int line = 0;
    int offset = 0;
    int length = 0;
};

struct ParseError {
    QString message;
    TextSpan span;
};

// A parse gives either the questions of the whole text or the first error and no question at all.
struct ParseResult {
    ParsedQuestions questions;
    std::optional<ParseError> error;
    bool ok() const { return !error.has_value(); }
};

// An error of the line `span`: the message, a line break and "Строка N".
inline ParseError lineError(const QString& what, const TextSpan& span) {
    return {what + QStringLiteral("\r\nСтрока ") + QString::number(span.line), span};
}

// The end of a parse: every question, or the error and none.
inline ParseResult parseEnd(bool ok, const ParseError& error, ParsedQuestions& questions) {
    ParseResult result;
    if (ok)
        result.questions = std::move(questions);
    else
        result.error = error;
    return result;
}

// A question with its place in the document and nothing else yet.
inline ParsedQuestion placedQuestion(int razdCode, int glavaCode, int paraCode) {
    ParsedQuestion q;
    q.razdCode = razdCode;
    q.glavaCode = glavaCode;
    q.paraCode = paraCode;
    return q;
}

// The topic-document pair the questions go into, and the bank's current level they are created at.
struct ImportTarget {
    int temaCode = 0;
    int temaLevel = 0;
    int docCode = 0;
    int docLevel = 0;
    int curLevel = 0;
};

} // namespace bankcraft
