/*
 * Parses Aiken-format text into questions placed at the given section, chapter and point codes.
 * `Aiken` is a state machine fed one line at a time. Between waits for question text, Text gathers
 * lines until the first option, and Options gathers lettered options until the ANSWER line marks
 * one correct and stores the question. Parsing stops at the first error, recorded with that line's
 * span, and a question left unfinished at the end of the text is an error too.
 */
#include "bankcraft/core/AikenParser.h"

#include "bankcraft/core/ImportText.h"

#include <QRegularExpression>

namespace bankcraft {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// "A. text" or "B) text": the letter and the option's text.
const QRegularExpression& optionLine() {
    // Only capital letters count. "A." with no text gives an empty option, while "a." or "B)text"
    // without a blank is not an option line.
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Z])[.)](?:\\s+(.*))?$"));
    return re;
}

// "ANSWER: B", the keyword in any case.
const QRegularExpression& answerLine() {
    // Captures one token, which may be empty, as in "ANSWER:"; setAnswer and isAikenAnswerLine
    // check its length.
    static const QRegularExpression re(QStringLiteral("^\\s*ANSWER\\s*:\\s*(\\S*)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

class Aiken {
  public:
    explicit Aiken(const ParsedQuestion& place) : m_pending(place) {}

    ParseResult parse(const QString& text) {
        LineReader lines(text);
        TextLine line;
        bool ok = true;
        // Line numbers start at 1, and the loop stops at the first failed step.
        for (int number = 1; ok && lines.next(line); ++number) {
            m_span = {number, line.offset, int(line.text.size())};
            ok = step(line.text.toString());
        }
        // At the end, a question whose options have no ANSWER line, or that has only text, fails
        // with the line where it began.
        if (ok && m_state != State::Between)
            ok = fail(
                m_state == State::Options
                    ? QStringLiteral("Нет строки «ANSWER: X» после вариантов ответа вопроса из строки %1")
                          .arg(m_questionLine)
                    : QStringLiteral("Нет вариантов ответа и строки «ANSWER: X» у вопроса из строки %1")
                          .arg(m_questionLine));
        return parseEnd(ok, m_error, m_questions);
    }

  private:
    enum class State { Between, Text, Options };

    bool fail(const QString& what) {
        m_error = lineError(what, m_span);
        return false;
    }

    bool step(const QString& line) {
        const bool blank = line.trimmed().isEmpty();
        const QRegularExpressionMatch option = optionLine().match(line);
        const QRegularExpressionMatch answer = answerLine().match(line);
        switch (m_state) {
        case State::Between:
            if (blank)
                return true;
            if (answer.hasMatch())
                return fail(QStringLiteral("Строка «ANSWER» без вопроса и вариантов ответа"));
            if (option.hasMatch())
                return fail(QStringLiteral("Вариант ответа без текста вопроса"));
            // Only text and answers are replaced, so the pending question keeps the place codes it
            // got from the constructor.
            m_pending.text = line;
            m_pending.answers.clear();
            m_letters.clear();
            m_blankLines = 0;
            m_questionLine = m_span.line;
            m_state = State::Text;
            return true;
        case State::Text:
            // Blank lines before the first option are dropped, because only a further text line
            // writes them out.
            if (blank) {
                // Kept only when more of the question's text follows.
                ++m_blankLines;
                return true;
            }
            if (answer.hasMatch())
                return fail(QStringLiteral("Нет вариантов ответа перед строкой «ANSWER»"));
            if (option.hasMatch())
                return addOption(option);
            // For example, one blank line between two text lines adds CRLF twice: the line break
            // plus one empty line.
            m_pending.text += kCrLf.repeated(m_blankLines + 1) + line;
            m_blankLines = 0;
            return true;
        case State::Options:
            // Blank lines between options are ignored. Any other line that is neither an option
            // nor ANSWER fails, so an option cannot continue onto a second line.
            if (blank)
                return true;
            if (option.hasMatch())
                return addOption(option);
            if (answer.hasMatch())
                return setAnswer(answer.captured(1));
            return fail(QStringLiteral("Ожидается вариант ответа («A.» или «A)») или строка «ANSWER: X»"));
        }
        return true;
    }

    bool addOption(const QRegularExpressionMatch& option) {
        // Letters need not be consecutive or ordered, so A then C is accepted. Each letter is
        // appended together with its answer, so a letter's index in m_letters is its answer's
        // index.
        const QChar letter = option.captured(1).at(0);
        if (m_letters.contains(letter))
            return fail(QStringLiteral("Вариант %1 указан дважды").arg(letter));
        m_letters += letter;
        m_pending.answers.append({option.captured(2).trimmed(), 0});
        m_state = State::Options;
        return true;
    }

    bool setAnswer(const QString& letter) {
        // The answer must be a single character and is uppercased first. So "b" finds B, while
        // "BC" or an empty answer gives -1 and an error.
        const qsizetype index = letter.size() == 1 ? m_letters.indexOf(letter.at(0).toUpper()) : -1;
        if (index < 0)
            return fail(QStringLiteral("Ответ «%1» не найден среди вариантов вопроса").arg(letter));
        // The answer is marked only after its letter was found among the options, so a question is
        // stored with exactly one correct answer.
        m_pending.answers[index].correct = 1;
        m_questions.append(m_pending);
        m_state = State::Between;
        return true;
    }

    State m_state = State::Between;
    TextSpan m_span;
    ParseError m_error;
    ParsedQuestion m_pending;
    QString m_letters;
    int m_blankLines = 0;
    int m_questionLine = 0;
    ParsedQuestions m_questions;
};

} // namespace

bool isAikenAnswerLine(QStringView line) {
    const QRegularExpressionMatch m = answerLine().match(line.toString());
    // A match with an empty or longer token leaves a null QChar, which falls outside A–Z and gives
    // false.
    const QChar letter = m.hasMatch() && m.captured(1).size() == 1 ? m.captured(1).at(0).toUpper() : QChar();
    return letter >= u'A' && letter <= u'Z';
}

ParseResult parseAiken(const QString& text, int razdCode, int glavaCode, int paraCode) {
    // placedQuestion supplies the template that every parsed question starts from.
    return Aiken(placedQuestion(razdCode, glavaCode, paraCode)).parse(text);
}

} // namespace bankcraft
