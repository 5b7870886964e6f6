/*
 * Turns an import file's bytes into text, choosing UTF-8 or Windows-1251, and walks that text line
 * by line with offsets the panel can select.
 */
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
        // The byte-order mark is skipped, not decoded into the text.
        text = QString::fromUtf8(bytes.constData() + bom.size(), bytes.size() - bom.size());
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(bytes);
        // Valid UTF-8 without any non-ASCII letter falls back to 1251; for pure ASCII both
        // decodings give the same text.
        isUtf8 = !decoder.hasError() && hasNonAsciiLetter(text);
        if (!isUtf8)
            text = cp1251::toUnicode(bytes);
    }
    if (utf8)
        *utf8 = isUtf8;
    return text;
}

bool LineReader::next(TextLine& line) {
    const qsizetype n = m_text.size();
    if (m_pos >= n)
        return false;
    qsizetype end = m_pos;
    while (end < n && m_text.at(end) != u'\r' && m_text.at(end) != u'\n')
        ++end;
    line = {QStringView(m_text).mid(m_pos, end - m_pos), int(m_pos)};
    // For "a\r\nb", "a" is at offset 0 and the CR at 1 moves the position to 2. The LF there is
    // then skipped, so "b" starts at 3.
    m_pos = end < n ? end + 1 : end;
    if (end < n && m_text.at(end) == u'\r' && m_pos < n && m_text.at(m_pos) == u'\n')
        ++m_pos;
    return true;
}

} // namespace bankcraft
