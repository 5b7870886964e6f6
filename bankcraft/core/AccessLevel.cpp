/*
 * Reads, checks and stores the bank's access level. `parse` and `fromContent` share `decimal`,
 * which accepts only an optional sign and digits that fit in an int. `set` turns the parse outcome
 * into messages, then writes through `write` or a supplied writer; only the plain path assigns the
 * context's CurLevel.
 */
#include "bankcraft/core/AccessLevel.h"

#include "AppContext.h"
#include "Connection.h"
#include "DbError.h"
#include "MessageService.h"
#include "Statement.h"

#include <QRegularExpression>

namespace bankcraft::AccessLevel {

namespace {

std::optional<int> decimal(const QString& text) {
    // The pattern rejects blanks, points and letters; toInt then rejects overflow. For example,
    // "99999999999" matches the pattern but fails the conversion, so it is not an integer.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

Parsed parse(const QString& typed) {
    qsizetype first = 0;
    while (first < typed.size() && typed.at(first).isSpace())
        ++first;
    const QString text = typed.mid(first);
    if (text.isEmpty())
        return {Input::Empty, 0};
    const std::optional<int> value = decimal(text);
    if (!value)
        return {Input::NotInteger, 0};
    // "+5" gives level 5, and "-0" converts to 0 and is valid.
    if (*value < 0)
        return {Input::Negative, *value};
    return {Input::Valid, *value};
}

std::optional<int> fromContent(const QString& content) {
    const std::optional<int> value = decimal(content.trimmed());
    return value && *value >= 0 ? value : std::nullopt;
}

void write(db::Connection& bank, int level) {
    db::Transaction tr(bank);
    try {
        // Exactly one row must change. No row means the bank lacks CurLevel, which becomes a
        // client error in the same rollback path.
        const int written = db::exec(tr, QStringLiteral("Update SYS Set Content=:Content where Param= 'CurLevel'"),
                                     {{QStringLiteral("Content"), QString::number(level)}});
        if (written != 1)
            throw db::Error::client(QStringLiteral("В БД нет параметра CurLevel"));
        tr.commit();
    } catch (const db::Error&) {
        // Rolls back quietly so that the original error is the one rethrown.
        tr.rollbackQuietly();
        throw;
    }
}

bool set(AppContext& ctx, const QString& typed, const std::function<void(int)>& writer) {
    const QString attention = QStringLiteral("Внимание");
    MessageService& msg = ctx.messages();
    const Parsed p = parse(typed);
    switch (p.input) {
    case Input::Empty:
        return false;
    case Input::NotInteger:
        msg.information(attention, leveltext::NotInteger);
        return false;
    case Input::Negative:
        msg.information(attention, leveltext::Negative);
        return false;
    case Input::Valid:
        break;
    }
    try {
        // With a writer, this function leaves CurLevel alone; it is assigned only after a plain
        // write succeeds.
        if (writer) {
            writer(p.level);
        } else {
            write(ctx.DB_BTZ(), p.level);
            ctx.CurLevel = p.level;
        }
    } catch (const db::Error& e) {
        // A failed write never reaches the CurLevel assignment, so the old level stays.
        msg.show(attention, leveltext::WriteFailed + QStringLiteral("\r\n") + e.message(), MessageService::Icon::Error);
        return false;
    }
    msg.information(attention, leveltext::Set);
    return true;
}

} // namespace bankcraft::AccessLevel
