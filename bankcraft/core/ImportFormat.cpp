/*
 * Names the import formats for the panel, guesses a text's format from its lines and sends parsing
 * to the GIFT, Aiken or own-format parser; the own format ignores the given place.
 */
#include "bankcraft/core/ImportFormat.h"

#include "bankcraft/core/AikenParser.h"
#include "bankcraft/core/GiftParser.h"
#include "bankcraft/core/ImportText.h"
#include "bankcraft/core/TextImportParser.h"

namespace bankcraft {

QString importFormatName(ImportFormat format) {
    switch (format) {
    case ImportFormat::Gift:
        return QStringLiteral("GIFT");
    case ImportFormat::Aiken:
        return QStringLiteral("Aiken");
    case ImportFormat::Own:
        break;
    }
    // Own leaves the switch, so this default name also serves it.
    return QStringLiteral("ЗЕЛВ");
}

ImportFormat recogniseImportFormat(const QString& text) {
    LineReader lines(text);
    TextLine line;
    bool first = true;
    bool aiken = false;
    // Only the first non-blank line can mark the own format, and any GIFT line decides at once. An
    // Aiken answer line is only remembered, so a GIFT line later in the text still wins over it.
    while (lines.next(line)) {
        if (line.text.trimmed().isEmpty())
            continue;
        if (first && importTagForm(line.text) == QLatin1String("/*"))
            return ImportFormat::Own;
        first = false;
        if (isGiftLine(line.text))
            return ImportFormat::Gift;
        aiken = aiken || isAikenAnswerLine(line.text);
    }
    return aiken ? ImportFormat::Aiken : ImportFormat::Own;
}

std::optional<QuestionPlace> parseQuestionPlace(const QString& text) {
    return readImportHeader(importTagForm(text));
}

ParseResult parseImportText(const QString& text, ImportFormat format, const QuestionPlace& place) {
    switch (format) {
    case ImportFormat::Gift:
        return parseGift(text, place.razdCode, place.glavaCode, place.paraCode);
    case ImportFormat::Aiken:
        return parseAiken(text, place.razdCode, place.glavaCode, place.paraCode);
    case ImportFormat::Own:
        break;
    }
    // The own parser takes each question's place from its block header, so `place` is not passed.
    return TextImportParser().parse(text);
}

} // namespace bankcraft
