#pragma once
#include "bankcraft/core/ImportBlocks.h"
#include "bankcraft/core/ImportText.h"

namespace bankcraft {

// The tag form of a line: the line with every space (code 32) removed; tabs stay.
QString importTagForm(QStringView line);
// Section, chapter and paragraph from a header's tag form ("2|1|4"): each a whole number with an
// optional sign; nothing when the tag form is not a header.
std::optional<QuestionPlace> readImportHeader(QStringView tag);

// The parser of the question import text. A text is a run of question blocks:
//
//   /*                      opens a block
//   2|1|4                   header: section|chapter|paragraph, whole numbers
//   /-                      opens the question's text ...
//   text lines              ... taken as written
//   -/                      ... and closes it
//   1                       marker of an option: 1 right, 0 wrong; then its text in /- ... -/
//   /-
//   text lines
//   -/
//   */                      closes the block
//
// Tags, markers and headers are recognised on the line with every space removed (its tag form);
// blank lines may stand between all of these. Texts keep their lines as written, joined by CR LF; blank
// lines before a text's first non-empty line are dropped, later ones are kept.
//
// The first error stops the parse and gives its message and the offending line; the result then
// holds no question, so that nothing of a faulty text is stored. At the end of the text every
// question whose text was closed counts, with the options whose texts were closed: a text still open
// at the end is dropped without an error, and the last block needs no closing tag.
class TextImportParser {
  public:
    ParseResult parse(const QString& text);

  private:
    enum class State {
        BetweenBlocks = 1,
        Header,
        QuestionTextExpected,
        QuestionText,
        Answers,
        AnswerTextExpected,
        AnswerText,
    };

    // Handles one line; false when it is an error (m_error set).
    bool step(const TextLine& line);
    bool fail(const QString& message);
    bool failAt(const QString& what);
    void collect(QStringView line);
    // The tag form of a line into m_tag: the line with every space (code 32) removed; tabs stay.
    void readTagForm(QStringView line);

    State m_state = State::BetweenBlocks;
    TextSpan m_span;
    QString m_tag;
    QString m_collected;
    int m_marker = 0;
    ParsedQuestion m_pending; // the block's question until its text is closed
    ParsedQuestions m_questions;
    ParseError m_error;
};

} // namespace bankcraft
