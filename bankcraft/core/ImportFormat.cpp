#include "bankcraft/core/ImportFormat.h"

#include "bankcraft/core/AikenParser.h"
#include "bankcraft/core/GiftParser.h"
#include "bankcraft/core/ImportText.h"
#include "bankcraft/core/TextImportParser.h"

#include <QRegularExpression>

namespace bankcraft {

namespace {

bool opensOwnBlock(QStringView line) {
    QString tag;
    for (const QChar c : line)
        if (c != u' ')
            tag += c;
    return tag == QLatin1String("/*");
}

bool looksLikeGift(QStringView line) {
    const QStringView t = line.trimmed();
    if (t.startsWith(QLatin1String("//")))
        return false;
    if (t.startsWith(QLatin1String("::")) || t.startsWith(QLatin1String("$CATEGORY:"), Qt::CaseInsensitive))
        return true;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'\\')
            ++i;
        else if (t[i] == u'{')
            return true;
    }
    return false;
}

bool isAikenAnswer(QStringView line) {
    static const QRegularExpression re(QStringLiteral("^\\s*ANSWER\\s*:\\s*[A-Z]\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(line.toString()).hasMatch();
}

} // namespace

QString importFormatName(ImportFormat format) {
    switch (format) {
    case ImportFormat::Gift:
        return QStringLiteral("GIFT");
    case ImportFormat::Aiken:
        return QStringLiteral("Aiken");
    case ImportFormat::Own:
        break;
    }
    return QStringLiteral("ЗЕЛВ");
}

ImportFormat recogniseImportFormat(const QString& text) {
    LineReader lines(text);
    TextLine line;
    bool first = true;
    bool aiken = false;
    while (lines.next(line)) {
        if (line.text.trimmed().isEmpty())
            continue;
        if (first && opensOwnBlock(line.text))
            return ImportFormat::Own;
        first = false;
        if (looksLikeGift(line.text))
            return ImportFormat::Gift;
        aiken = aiken || isAikenAnswer(line.text);
    }
    return aiken ? ImportFormat::Aiken : ImportFormat::Own;
}

std::optional<QuestionPlace> parseQuestionPlace(const QString& text) {
    const QStringList parts = text.split(u'|');
    QList<int> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        numbers << n;
    }
    if (numbers.size() != 3)
        return std::nullopt;
    return QuestionPlace{numbers.at(0), numbers.at(1), numbers.at(2)};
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
    return TextImportParser().parse(text);
}

} // namespace bankcraft
