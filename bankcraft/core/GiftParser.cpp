/*
 * Reads questions written in the GIFT format and keeps only those with a choice of answers; every
 * other kind is refused with an error tied to a line. Gift::parse walks the text line by line,
 * skipping comment and category lines. It gathers lines into one question until a blank line comes
 * while no answer block is open. appendLine resolves escapes, so later steps see each character
 * with its escaped flag and source line. take splits a question into its title, text, single brace
 * block and trailing text, readAnswers and readOption turn the block into answers, and the first
 * failure stops parsing.
 */
#include "bankcraft/core/GiftParser.h"

#include "bankcraft/core/ImportText.h"

#include <QHash>

#include <optional>
#include <vector>

namespace bankcraft {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One character of a question after its escapes are read: an escaped character is always text.
struct GiftChar {
    QChar c;
    bool escaped = false;
    // The source line of the character, so errors can point at it.
    int line = 0;
};
using GiftText = std::vector<GiftChar>;

// Only these characters lose their meaning after a backslash; a backslash before any other
// character stays in the text.
bool isEscapable(QChar c) {
    return c == u':' || c == u'=' || c == u'~' || c == u'#' || c == u'{' || c == u'}' || c == u'\\';
}

bool isComment(QStringView line) {
    return line.trimmed().startsWith(QLatin1String("//"));
}

bool isCategory(QStringView line) {
    return line.trimmed().startsWith(QLatin1String("$CATEGORY:"), Qt::CaseInsensitive);
}

// Appends a line of the text with its escapes read; lines of one question are joined by '\n'.
void appendLine(GiftText& out, QStringView line, int number) {
    // The joining line break carries the new line's number and is not escaped.
    if (!out.empty())
        out.push_back({u'\n', false, number});
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Example: \{ gives a '{' marked escaped, which findPlain passes over; \n gives an escaped
        // line break; a trailing backslash is kept as is.
        if (c == u'\\' && i + 1 < line.size() && isEscapable(line[i + 1])) {
            out.push_back({line[++i], true, number});
        } else if (c == u'\\' && i + 1 < line.size() && line[i + 1] == u'n') {
            ++i;
            out.push_back({u'\n', true, number});
        } else {
            out.push_back({c, false, number});
        }
    }
}

bool isPlain(const GiftChar& ch, QChar c) {
    return !ch.escaped && ch.c == c;
}

// The change a line makes to the count of open answer blocks, and whether it opens one at all.
int braceBalance(QStringView line, bool* opens = nullptr) {
    // The character after any backslash is skipped, so escaped braces do not count; unlike
    // appendLine, this does not check what follows the backslash. Example: "{=a}" gives 0 and
    // opens, "{" gives 1.
    int balance = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'\\') {
            ++i;
        } else if (line[i] == u'{') {
            ++balance;
            if (opens)
                *opens = true;
        } else if (line[i] == u'}') {
            --balance;
        }
    }
    return balance;
}

bool opensBlock(QStringView line) {
    bool opens = false;
    braceBalance(line, &opens);
    return opens;
}

// Bounds beyond the text's end are clipped, so `to` may exceed its size.
QString toText(const GiftText& text, std::size_t from, std::size_t to) {
    QString out;
    for (std::size_t i = from; i < to && i < text.size(); ++i)
        out += text[i].c;
    return out;
}

// A stored text: entities decoded, surrounding blanks dropped, line breaks as CR LF.
QString storedText(QString text) {
    // Line breaks from joined lines and from escaped \n alike end up as CR LF.
    text = decodeHtmlEntities(text).trimmed();
    text.replace(u'\n', kCrLf);
    return text;
}

QString withoutFormatMark(QString text) {
    // A mark counts only at the start, after blanks. With a mark, what follows it in the trimmed
    // text is returned; without one, the text comes back untrimmed.
    static const char* const marks[] = {"[html]", "[moodle]", "[plain]", "[markdown]"};
    const QString trimmed = text.trimmed();
    for (const char* mark : marks)
        if (trimmed.startsWith(QLatin1String(mark), Qt::CaseInsensitive))
            return trimmed.mid(qsizetype(qstrlen(mark)));
    return text;
}

std::size_t skipSpaces(const GiftText& text, std::size_t i, std::size_t end) {
    while (i < end && text[i].c.isSpace())
        ++i;
    return i;
}

std::optional<std::size_t> findPlain(const GiftText& text, QChar c, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (isPlain(text[i], c))
            return i;
    return std::nullopt;
}

class Gift {
  public:
    explicit Gift(const ParsedQuestion& place) : m_place(place) {}

    ParseResult parse(const QString& text) {
        LineReader lines(text);
        TextLine line;
        GiftText question;
        // Counts answer blocks opened but not yet closed across the question's lines, so a blank
        // line inside a block does not end the question.
        int open = 0;
        int firstLine = 0;
        bool ok = true;
        for (int number = 1; ok && lines.next(line); ++number) {
            // Every line gets a span, skipped lines included, so line n's span is m_spans[n-1].
            // The loop stops at the first question that fails.
            m_spans.push_back({number, line.offset, int(line.text.size())});
            if (isComment(line.text) || isCategory(line.text))
                continue;
            if (line.text.trimmed().isEmpty() && open <= 0) {
                if (!question.empty())
                    ok = take(question, firstLine);
                question.clear();
                // Also clears a negative count left by surplus closing braces.
                open = 0;
                continue;
            }
            if (question.empty())
                firstLine = number;
            appendLine(question, line.text, number);
            open += braceBalance(line.text);
        }
        // The last question needs no blank line after it.
        if (ok && !question.empty())
            ok = take(question, firstLine);
        return parseEnd(ok, m_error, m_questions);
    }

  private:
    bool fail(const QString& what, int line) {
        // A line with no recorded span still yields an error, with an empty span.
        const TextSpan span =
            line >= 1 && line <= int(m_spans.size()) ? m_spans[std::size_t(line - 1)] : TextSpan{line, 0, 0};
        m_error = lineError(what, span);
        return false;
    }

    bool refuse(const QString& kind, int line) {
        return fail(QStringLiteral("Вопрос вида «%1» не вносится: вносятся только вопросы с выбором ответа")
                        .arg(kind),
                    line);
    }

    // One question, its lines joined: title, text, answer block, and the text after the block.
    bool take(const GiftText& q, int firstLine) {
        const std::size_t end = q.size();
        std::size_t start = skipSpaces(q, 0, end);
        // A title between "::" pairs is dropped; the question's text starts after the closing
        // pair.
        if (start + 1 < end && isPlain(q[start], u':') && isPlain(q[start + 1], u':')) {
            std::size_t close = start + 2;
            while (close + 1 < end && !(isPlain(q[close], u':') && isPlain(q[close + 1], u':')))
                ++close;
            if (close + 1 >= end)
                return fail(QStringLiteral("Не закрыто название вопроса «::»"), q[start].line);
            start = close + 2;
        }
        // A question without an unescaped '{' is refused.
        const auto open = findPlain(q, u'{', start, end);
        if (!open)
            return refuse(QStringLiteral("описание"), firstLine);
        const auto close = findPlain(q, u'}', *open + 1, end);
        // A second '{' before the first '}' is treated as an unclosed block, not a nested one.
        if (!close || findPlain(q, u'{', *open + 1, *close))
            return fail(QStringLiteral("Не найдена закрывающая скобка «}» блока ответов"), q[*open].line);
        if (const auto second = findPlain(q, u'{', *close + 1, end))
            return fail(QStringLiteral("Второй блок ответов в одном вопросе"), q[*second].line);

        // Starts from the section, chapter and paragraph given to the parser.
        ParsedQuestion parsed = m_place;
        if (!readAnswers(q, *open + 1, *close, parsed))
            return false;
        // A leading format mark is dropped. Text after the block is joined with underscores:
        // "Paris is {=the capital ~a city} of France." is stored as "Paris is _____ of France."
        const QString before = withoutFormatMark(toText(q, start, *open));
        const QString after = toText(q, *close + 1, end).trimmed();
        parsed.text =
            storedText(after.isEmpty() ? before : before.trimmed() + QStringLiteral(" _____ ") + after);
        m_questions.append(parsed);
        return true;
    }

    // The options of the block between `from` and `to`, or the refusal of a block of another kind.
    bool readAnswers(const GiftText& q, std::size_t from, std::size_t to, ParsedQuestion& parsed) {
        // The line of the '{', used for refusals that concern the whole block.
        const int line = q[from - 1].line;
        const std::size_t first = skipSpaces(q, from, to);
        if (first == to)
            return refuse(QStringLiteral("эссе"), line);
        if (isPlain(q[first], u'#'))
            return refuse(QStringLiteral("числовой"), line);
        // True/false is recognised from the text up to the first '#', so feedback after T or F
        // does not hide it.
        const auto feedback = findPlain(q, u'#', first, to);
        const QString head = toText(q, first, feedback.value_or(to)).trimmed().toUpper();
        if (head == QLatin1String("T") || head == QLatin1String("F") || head == QLatin1String("TRUE") ||
            head == QLatin1String("FALSE"))
            return refuse(QStringLiteral("верно/неверно"), line);
        if (!isPlain(q[first], u'=') && !isPlain(q[first], u'~'))
            return fail(QStringLiteral("Вариант ответа должен начинаться с «=» или «~»"), q[first].line);

        bool anyWrongMark = false;
        std::size_t i = first;
        while (i < to) {
            // The raw character is safe to test here: first is checked above and each next stops
            // only at an unescaped '=' or '~'.
            const bool right = q[i].c == u'=';
            // A block of only '=' options is refused, but only after all its options have been
            // read.
            anyWrongMark = anyWrongMark || !right;
            const int optionLine = q[i].line;
            std::size_t next = i + 1;
            while (next < to && !isPlain(q[next], u'=') && !isPlain(q[next], u'~'))
                ++next;
            ParsedAnswer answer;
            std::optional<double> weight;
            if (!readOption(q, i + 1, next, answer.text, weight))
                return false;
            if (answer.text.contains(QLatin1String("->")))
                return refuse(QStringLiteral("на соответствие"), optionLine);
            // A weight overrides the mark: "~%50%x" is correct, while "=%0%x" and "=%-10%x" are
            // not.
            answer.correct = (weight ? *weight > 0 : right) ? 1 : 0;
            parsed.answers.append(answer);
            i = next;
        }
        if (!anyWrongMark)
            return refuse(QStringLiteral("короткий ответ"), line);
        return true;
    }

    // An option's text after its "=" or "~": its weight "%n%" if any, and its text up to its feedback.
    bool readOption(const GiftText& q, std::size_t from, std::size_t to, QString& text,
                    std::optional<double>& weight) {
        std::size_t i = skipSpaces(q, from, to);
        // A weight counts only right after the option's leading blanks, and a decimal comma is
        // accepted: "%33,3%" gives 33.3.
        if (i < to && isPlain(q[i], u'%')) {
            const auto end = findPlain(q, u'%', i + 1, to);
            bool ok = false;
            const double value = end ? toText(q, i + 1, *end).trimmed().replace(u',', u'.').toDouble(&ok) : 0;
            // An unclosed weight, or one that is not a number (such as "%%"), is an error.
            if (!ok)
                return fail(QStringLiteral("Неверный вес варианта ответа: ожидается «%число%»"), q[i].line);
            weight = value;
            i = *end + 1;
        }
        std::size_t end = i;
        // "#" begins the feedback, except in a character reference such as "&#8451;".
        while (end < to && !(isPlain(q[end], u'#') && !(end > i && isPlain(q[end - 1], u'&'))))
            ++end;
        // Any feedback after the '#' is dropped.
        text = storedText(toText(q, i, end));
        return true;
    }

    ParsedQuestion m_place;
    std::vector<TextSpan> m_spans;
    ParseError m_error;
    ParsedQuestions m_questions;
};

} // namespace

// Comment lines never count; otherwise a line counts when it starts with a title, is a category
// line or opens an answer block.
bool isGiftLine(QStringView line) {
    if (isComment(line))
        return false;
    const QStringView t = line.trimmed();
    return t.startsWith(QLatin1String("::")) || isCategory(line) || opensBlock(line);
}

QString decodeHtmlEntities(const QString& text) {
    static const QHash<QString, QChar> named{
        {QStringLiteral("amp"), u'&'},   {QStringLiteral("lt"), u'<'},
        {QStringLiteral("gt"), u'>'},    {QStringLiteral("quot"), u'"'},
        {QStringLiteral("apos"), u'\''}, {QStringLiteral("nbsp"), QChar(0xA0)}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An '&' starts a reference only when a ';' follows within ten characters; otherwise it is
        // copied.
        const qsizetype semi = text[i] == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (semi < 0 || semi - i > 10) {
            out += text[i];
            continue;
        }
        const QString name = text.mid(i + 1, semi - i - 1);
        char32_t code = 0;
        bool ok = false;
        // Example: "&#8451;" and "&#x2103;" both give the single character with code 8451.
        if (name.startsWith(u'#')) {
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, values beyond the Unicode range and surrogate halves are left as written.
            ok = ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        } else if (const auto it = named.constFind(name); it != named.constEnd()) {
            code = it->unicode();
            ok = true;
        }
        if (!ok) {
            out += text[i];
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        // Jumps to the ';', and the loop's increment steps past it.
        i = semi;
    }
    return out;
}

ParseResult parseGift(const QString& text, int razdCode, int glavaCode, int paraCode) {
    // Each call uses a fresh parser, so no state carries over from one text to the next.
    return Gift(placedQuestion(razdCode, glavaCode, paraCode)).parse(text);
}

} // namespace bankcraft
