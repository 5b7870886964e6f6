#pragma once
#include "bankcraft/core/ImportBlocks.h"

namespace bankcraft {

// The multiple-choice subset of the GIFT format. Questions are separated by blank lines (a blank line
// inside an open answer block does not end the question). A question is an optional "::title::"
// (not stored), its text and an answer block "{ =right ~wrong ~%50%half-right }": "=" marks a right
// option, "~" a wrong one, and a weight "%n%" decides instead (positive right, zero or negative
// wrong); "#" starts an option's feedback, which is not stored. Text after the block makes a
// missing-word question: the block's place in the text is shown as a gap. Lines beginning with "//"
// are comments and "$CATEGORY:" lines are ignored; "\:", "\=", "\~", "\#", "\{", "\}", "\\" stand for
// the character itself and "\n" for a line break; HTML entities are decoded; a leading "[html]",
// "[moodle]", "[plain]" or "[markdown]" is dropped. Other kinds of GIFT question (essay, true/false,
// numeric, matching, short answer, description) are refused naming their kind and line. The first
// error gives its message and line, and no question at all.
ParseResult parseGift(const QString& text, int razdCode, int glavaCode, int paraCode);

// Whether a line shows the GIFT format: not a comment, and an answer block "{", a "::title" or a
// "$CATEGORY:" line.
bool isGiftLine(QStringView line);

// Decodes HTML character references: the named ones GIFT texts use (&amp; &lt; &gt; &quot; &apos;
// &nbsp;) and numeric ones (&#1025; &#x401;); anything else stays as written.
QString decodeHtmlEntities(const QString& text);

} // namespace bankcraft
