#pragma once
#include "bankcraft/core/ImportBlocks.h"
#include "bankcraft/core/ImportFormat.h"

#include "MessageService.h"

namespace db {
class Connection;
}

namespace bankcraft {

// What became of one import of a text, with the message to show for it.
struct ImportOutcome {
    enum class Kind {
        Stored,      // every question of the text is stored
        NoText,      // fewer than two lines: nothing was tried
        ParseFailed, // the text is faulty: nothing stored, `span` is the line to select
        WriteFailed, // the database refused: nothing stored, `serverText` says why
    };
    Kind kind = Kind::NoText;
    int stored = 0;
    QString caption;
    QString message;
    MessageService::Icon icon = MessageService::Icon::Information;
    TextSpan span;
    QString serverText;

    bool ok() const { return kind == Kind::Stored; }
    // The message with the database's own words after it, when there are any.
    QString fullText() const;
};

// Whether a text holds enough to import: the panel's two lines at least.
bool importTextIsLoaded(const QString& text);

// Parses the text and stores its questions into the pair of `target` on `bank` in one transaction of
// the writer's own: all or nothing. The whole text is parsed before the database is touched. The
// caller shows the outcome's message (fullText(), caption and icon); the editor also selects `span`
// in its panel after a parse error (offsets are positions in `text` as given) and re-reads its lists
// after every kind but NoText.
ImportOutcome importQuestionText(db::Connection& bank, const ImportTarget& target, const QString& text);
// The same for a text in the given format; GIFT and Aiken questions all go to `place`.
ImportOutcome importQuestionText(db::Connection& bank, const ImportTarget& target, const QString& text,
                                 ImportFormat format, const QuestionPlace& place = {});

} // namespace bankcraft
