#include "LibPage.h"

#include "Cp1251.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace LibPage {

namespace {
// The declaration must come early in the head; reading further would also pick up a charset quoted in
// the page's own text.
constexpr qsizetype kHeadBytes = 4096;
} // namespace

QString declaredCharset(const QByteArray& page) {
    static const QRegularExpression meta(
        QStringLiteral("<meta\\b[^>]*?charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(page.left(kHeadBytes));
    const auto match = meta.match(head);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QString decode(const QByteArray& page) {
    if (const auto bom = QStringConverter::encodingForData(page); bom.has_value())
        return QStringDecoder(*bom).decode(page);
    const QString charset = declaredCharset(page);
    // Qt's own decoders cover the Unicode forms and Latin-1; anything else (Windows-1251 above all)
    // is read as Windows-1251.
    if (const auto encoding = QStringConverter::encodingForName(charset.toLatin1().constData());
        !charset.isEmpty() && encoding.has_value() && *encoding != QStringConverter::System)
        return QStringDecoder(*encoding).decode(page);
    return cp1251::toUnicode(page);
}

} // namespace LibPage
