/*
 * Reads the question import text line by line with a state machine that walks each block from its
 * opening tag through the header, the question text and any number of marked options. parse resets
 * the state and feeds every line to step, which reduces the line to its tag form and acts on it
 * according to the current state. Closed texts are gathered in m_collected and stored when their
 * closing tag arrives: a question goes into m_questions as its own entry, an option goes onto the
 * last question. The first refused line sets m_error and empties the result.
 */
#include "bankcraft/core/TextImportParser.h"

#include <optional>

namespace bankcraft {

namespace {

// Joins the lines of a collected text and breaks the lines of the header error message.
const QString kCrLf = QStringLiteral("\r\n");
const QString kOpenBlock = QStringLiteral("/*");
const QString kCloseBlock = QStringLiteral("*/");
const QString kOpenText = QStringLiteral("/-");
const QString kCloseText = QStringLiteral("-/");

// A whole number: an optional sign and decimal digits only, within the 32-bit range of the columns.
std::optional<int> wholeNumber(QStringView s) {
    // Only the sign is stripped for the digit check; toInt still gets the whole view, so "+7"
    // gives 7 and a lone "-" is refused as empty.
    const QStringView digits = !s.isEmpty() && (s.front() == u'+' || s.front() == u'-') ? s.mid(1) : s;
    if (digits.isEmpty())
        return std::nullopt;
    // Checked by hand so that anything toInt might tolerate besides digits, such as spaces, is
    // refused.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    // ok is false past the 32-bit range, so "3000000000" gives nothing rather than a wrapped
    // value.
    const int value = s.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The closing text tag is left out because the text states test it on its own as the end of the
// text.
bool isTag(const QString& tag) {
    return tag == kOpenText || tag == kOpenBlock || tag == kCloseBlock;
}

} // namespace

QString importTagForm(QStringView line) {
    QString tag;
    for (const QChar c : line)
        if (c != u' ')
            tag += c;
    return tag;
}

// Section, chapter and paragraph, read in that order: each part up to the next "|" must be a whole
// number and the paragraph is all that follows the second "|".
std::optional<QuestionPlace> readImportHeader(QStringView tag) {
    // For "2|1|4": first is 1 and second is 3, giving "2", "1" and "4". With a single bar, second
    // is -1 and the header is refused. A third bar ends up in the paragraph part, so "2|1|4|5"
    // fails there.
    const qsizetype first = tag.indexOf(u'|');
    const qsizetype second = first < 0 ? -1 : tag.indexOf(u'|', first + 1);
    if (second < 0)
        return std::nullopt;
    const auto razd = wholeNumber(tag.left(first));
    const auto glava = wholeNumber(tag.mid(first + 1, second - first - 1));
    const auto para = wholeNumber(tag.mid(second + 1));
    if (!razd || !glava || !para)
        return std::nullopt;
    return QuestionPlace{*razd, *glava, *para};
}

void TextImportParser::readTagForm(QStringView line) {
    m_tag.clear();
    for (const QChar c : line)
        if (c != u' ')
            m_tag += c;
}

ParseResult TextImportParser::parse(const QString& text) {
    m_state = State::BetweenBlocks;
    m_collected.clear();
    // The marker carries from an option's marker line to the close of its text, so it is cleared
    // along with the other state.
    m_marker = 0;
    m_questions.clear();
    ParseResult result;
    LineReader lines(text);
    TextLine line;
    for (int number = 1; lines.next(line); ++number) {
        // The line's number, offset and length, kept so that fail and failAt can point at the line
        // that is refused.
        m_span = {number, line.offset, int(line.text.size())};
        if (!step(line)) {
            // On any error nothing is kept, even the questions that were complete.
            m_questions.clear();
            result.error = m_error;
            return result;
        }
    }
    result.questions = std::move(m_questions);
    m_questions.clear();
    return result;
}

// Takes a finished message; failAt instead builds the message from the text and the span through
// lineError.
bool TextImportParser::fail(const QString& message) {
    m_error = {message, m_span};
    return false;
}

bool TextImportParser::failAt(const QString& what) {
    m_error = lineError(what, m_span);
    return false;
}

void TextImportParser::collect(QStringView line) {
    // An empty first line leaves m_collected empty, so leading blank lines vanish. For "", "a",
    // "", "b" the text becomes "a\r\n\r\nb".
    if (!m_collected.isEmpty())
        m_collected += kCrLf;
    m_collected += line;
}

bool TextImportParser::step(const TextLine& line) {
    readTagForm(line.text);
    const QString& tag = m_tag;
    const bool inText = m_state == State::QuestionText || m_state == State::AnswerText;
    // Blank lines stand freely between the parts of a block; inside a text they belong to it.
    if (tag.isEmpty() && !inText)
        return true;
    switch (m_state) {
    case State::BetweenBlocks:
        if (tag != kOpenBlock)
            return failAt(QStringLiteral("Не могу найти начало тестового задания"));
        m_state = State::Header;
        return true;
    case State::Header: {
        const std::optional<QuestionPlace> place = readImportHeader(tag);
        // This message quotes the raw line and its number itself, which is why it goes through
        // fail and not failAt.
        if (!place)
            return fail(QStringLiteral("Ошибка в заголовоке вопроса:") + kCrLf + u'"' + line.text.toString() +
                        u'"' + kCrLf + QStringLiteral(" Строка ") + QString::number(m_span.line));
        m_pending = placedQuestion(place->razdCode, place->glavaCode, place->paraCode);
        m_state = State::QuestionTextExpected;
        return true;
    }
    case State::QuestionTextExpected:
    case State::AnswerTextExpected: {
        const bool question = m_state == State::QuestionTextExpected;
        if (tag != kOpenText)
            return failAt(question ? QStringLiteral("Не могу найти начало текста вопроса")
                                   : QStringLiteral("Не могу найти начало текста ответа"));
        m_collected.clear();
        m_state = question ? State::QuestionText : State::AnswerText;
        return true;
    }
    case State::QuestionText:
    case State::AnswerText: {
        const bool question = m_state == State::QuestionText;
        // Any other tag before the closing one means the text was never closed.
        if (isTag(tag))
            return failAt(question ? QStringLiteral("Не найден закрывающий тег текста вопроса")
                                   : QStringLiteral("Не найден закрывающий тег текста ответа"));
        // Any other line belongs to the text exactly as it was written, spaces included, even
        // though the test above used its tag form.
        if (tag != kCloseText) {
            collect(line.text);
            return true;
        }
        if (question) {
            // The question counts from here on, whether or not its options follow.
            m_pending.text = m_collected;
            m_questions.append(m_pending);
        } else {
            // Safe to use last(): the Answers state is only reached after the question has been
            // appended.
            m_questions.last().answers.append({m_collected, m_marker});
        }
        // The state returns to Answers, so further options or the closing tag of the block may
        // follow.
        m_state = State::Answers;
        return true;
    }
    case State::Answers:
        // The test is on the tag form, so " 1 " is also a marker.
        if (tag == QLatin1String("0") || tag == QLatin1String("1")) {
            m_marker = tag == QLatin1String("1") ? 1 : 0;
            m_state = State::AnswerTextExpected;
            return true;
        }
        if (tag == kCloseBlock) {
            m_state = State::BetweenBlocks;
            return true;
        }
        // A new block that starts before this one is closed is refused rather than taken as the
        // next block.
        if (tag == kOpenBlock)
            return failAt(QStringLiteral("Не найден закрывающий тег текстового задания"));
        return failAt(QStringLiteral("Не могу найти признак правильности для варианта ответа"));
    }
    return true;
}

} // namespace bankcraft
