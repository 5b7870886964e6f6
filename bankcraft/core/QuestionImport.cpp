/*
 * Turns an import text into stored questions and an outcome the caller can show.
 * importQuestionText first needs at least two lines. It then parses the whole text and only
 * afterwards hands the questions to ImportWriter. Each failing step returns an ImportOutcome with
 * its caption, message and icon, plus either the parse error's span or the database's own text.
 */
#include "bankcraft/core/QuestionImport.h"

#include "bankcraft/core/ImportText.h"
#include "bankcraft/core/ImportWriter.h"

#include "DbError.h"

namespace bankcraft {

namespace {
const QString kParseCaption = QStringLiteral("Ошибка разбора документа");

// A throw while writing becomes WriteFailed with a generic message; the thrown text goes to
// serverText, which fullText() appends on its own line.
ImportOutcome writeFailed(const QString& serverText) {
    ImportOutcome out;
    out.kind = ImportOutcome::Kind::WriteFailed;
    out.caption = kParseCaption;
    out.message = QStringLiteral("Неизвестная ошибка");
    out.icon = MessageService::Icon::Error;
    out.serverText = serverText;
    return out;
}
} // namespace

QString ImportOutcome::fullText() const {
    // With serverText "X" the result is the message, CRLF, "X"; an empty serverText gives the
    // message alone.
    return serverText.isEmpty() ? message : message + QStringLiteral("\r\n") + serverText;
}

bool importTextIsLoaded(const QString& text) {
    LineReader lines(text);
    TextLine line;
    // Reads at most two lines: a single-line or empty text gives false and so NoText.
    return lines.next(line) && lines.next(line);
}

ImportOutcome importQuestionText(db::Connection& bank, const ImportTarget& target, const QString& text) {
    return importQuestionText(bank, target, text, ImportFormat::Own);
}

ImportOutcome importQuestionText(db::Connection& bank, const ImportTarget& target, const QString& text,
                                 ImportFormat format, const QuestionPlace& place) {
    ImportOutcome out;
    if (!importTextIsLoaded(text)) {
        out.kind = ImportOutcome::Kind::NoText;
        out.caption = QStringLiteral("Внимание");
        out.message = QStringLiteral("Загрузите текстовый файл");
        return out;
    }
    // The whole text is parsed before the database is touched: a faulty text costs no transaction and
    // no generator value, and its first error is what the user sees.
    const ParseResult parsed = parseImportText(text, format, place);
    if (!parsed.ok()) {
        out.kind = ImportOutcome::Kind::ParseFailed;
        out.caption = kParseCaption;
        out.message = parsed.error->message;
        out.icon = MessageService::Icon::Error;
        out.span = parsed.error->span;
        return out;
    }
    // db::Error is caught first for its message(); any other std::exception gives what() read as
    // local 8-bit text.
    try {
        ImportWriter(bank).write(target, parsed.questions);
    } catch (const db::Error& e) {
        return writeFailed(e.message());
    } catch (const std::exception& e) {
        return writeFailed(QString::fromLocal8Bit(e.what()));
    }
    out.kind = ImportOutcome::Kind::Stored;
    // The write either returns or throws, so the count is every parsed question.
    out.stored = int(parsed.questions.size());
    out.message = QStringLiteral("В БД успешно внесено %1 вопросов.").arg(out.stored);
    return out;
}

} // namespace bankcraft
