#include "bankcraft/core/ImportText.h"

#include "Cp1251.h"

#include <QStringDecoder>

namespace bankcraft {

namespace {

bool hasNonAsciiLetter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7F && c.isLetter())
            return true;
    return false;
}

} // namespace

QString decodeImportFile(const QByteArray& bytes, bool* utf8) {
    static const QByteArray bom("\xEF\xBB\xBF");
    QString text;
    bool isUtf8 = bytes.startsWith(bom);
    if (isUtf8) {
        text = QString::fromUtf8(bytes.constData() + bom.size(), bytes.size() - bom.size());
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(bytes);
        isUtf8 = !decoder.hasError() && hasNonAsciiLetter(text);
        if (!isUtf8)
            text = cp1251::toUnicode(bytes);
    }
    if (utf8)
        *utf8 = isUtf8;
    return text;
}

QList<TextLine> splitLines(const QString& text) {
    QList<TextLine> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append({text.mid(start, i - start), int(start)});
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append({text.mid(start), int(start)});
    return lines;
}

} // namespace bankcraft
