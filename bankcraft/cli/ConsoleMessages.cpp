/*
 * Sends message-service output and progress to the given stream. Messages carry their caption,
 * questions print the preset answer and return it, and stages show a percentage padded to three
 * places.
 */
#include "bankcraft/cli/ConsoleMessages.h"

namespace bankcraft::cli {

namespace {
QString oneLine(const QString& text) {
    // Only turns CRLF into LF, so the text can still span several lines.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

void ConsoleMessages::show(const QString& caption, const QString& text, Icon) {
    if (!caption.isEmpty())
        m_err << caption << ": ";
    m_err << oneLine(text) << Qt::endl;
}

bool ConsoleMessages::question(const QString&, const QString& text, Default) {
    m_err << oneLine(text) << ' ' << (m_answer ? QStringLiteral("Да") : QStringLiteral("Нет")) << Qt::endl;
    return m_answer;
}

void ConsoleProgress::stage(const QString& text, int position) {
    // Position 7 prints "[  7%]".
    m_err << QStringLiteral("[%1%] ").arg(position, 3) << text << Qt::endl;
}

} // namespace bankcraft::cli
