#pragma once
#include "bankcraft/core/ImportBlocks.h"

#include <QString>

#include <optional>

namespace bankcraft {

// The text formats the question import reads: our own block format, and the multiple-choice
// subsets of GIFT and Aiken that methodologists receive from other assessment systems.
enum class ImportFormat { Own, Gift, Aiken };

// The name the editor's panel shows for a format.
QString importFormatName(ImportFormat format);

// The format a text is written in: our own when its first non-blank line opens a block; GIFT when a
// line (not a comment) holds an answer block "{", a "::title::" or a "$CATEGORY:"; Aiken when a line
// reads "ANSWER: X"; our own otherwise, whose parser then names the first line it cannot read.
ImportFormat recogniseImportFormat(const QString& text);

// "2|1|4", spaces allowed around the numbers: the place of GIFT and Aiken questions; nothing when the
// text is not three whole numbers separated by "|".
std::optional<QuestionPlace> parseQuestionPlace(const QString& text);

// Parses a text in the given format. Our own format takes each question's place from its block's
// header; the others give every question `place`. All or nothing: on an error the result holds no
// question, and the error names the line to select.
ParseResult parseImportText(const QString& text, ImportFormat format, const QuestionPlace& place = {});

} // namespace bankcraft
