#pragma once
#include "bankcraft/core/ImportBlocks.h"

namespace bankcraft {

// The Aiken format: each question is its text (one or more lines), then its options, each on a line
// of its own beginning with a capital Latin letter and "." or ")" ("A. text", "B) text"), then the line
// "ANSWER: X" naming the one right option. Blank lines stand between questions. Texts keep their line
// breaks (joined by CR LF). The first error gives its message and line, and no question at all.
// Whether a line is "ANSWER: X" with one letter, the mark of the Aiken format.
bool isAikenAnswerLine(QStringView line);

ParseResult parseAiken(const QString& text, int razdCode, int glavaCode, int paraCode);

} // namespace bankcraft
