/*
 * Turns a Windows-1251 SQL script into single statements and runs them through one Transaction.
 * Comments are stripped first and the result is split on semicolons outside quotes. isql-only
 * commands are dropped. Each statement runs in its own Statement and is committed at once. A
 * COMMIT in the script only commits. The first failure rolls back and rethrows with the
 * statement's text appended.
 */
#include "ScriptRunner.h"

#include "Connection.h"
#include "Cp1251.h"
#include "DbError.h"
#include "Statement.h"

#include <QFile>
#include <QRegularExpression>

namespace db {

namespace {
// Index of the quote that closes the quoted text starting at `i` (a doubled quote stays inside).
qsizetype closingQuote(const QString& s, qsizetype i) {
    // Returns s.size() when no closing quote follows. For 'it''s' the doubled quote in the middle
    // is skipped and the final quote is returned.
    const QChar q = s.at(i);
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s.at(j) == q) {
            if (j + 1 < s.size() && s.at(j + 1) == q) {
                j += 2;
                continue;
            }
            break;
        }
        ++j;
    }
    return j;
}

bool isClientOnly(const QString& stmt) {
    // Anchored at the start, so it only matches the beginning of a trimmed statement. SET TERM is
    // also caught here, which the header does not list.
    static const QRegularExpression re(
        QStringLiteral("^(SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL|TERM)|CONNECT\\s|CREATE\\s+DATABASE\\s)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(stmt).hasMatch();
}

// Strips comments and blank lines around a statement so that a statement made of comments only is empty.
QString stripComments(const QString& s) {
    QString out;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = s.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype j = closingQuote(s, i);
            out += s.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            // The newline itself is kept, so text on both sides of a line comment does not run
            // together.
            const qsizetype j = s.indexOf(u'\n', i);
            i = j < 0 ? n : j;
        } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            // An unclosed block comment swallows the rest of the script.
            const qsizetype j = s.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out.trimmed();
}
} // namespace

QStringList splitScript(const QString& script) {
    // The split runs on text that has no comments left, so a semicolon inside a comment never ends
    // a statement.
    const QString text = stripComments(script);
    QStringList out;
    QString current;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype j = closingQuote(text, i);
            current += text.mid(i, j + 1 - i);
            // The loop's ++i then moves past the closing quote.
            i = j;
        } else if (c == u';') {
            const QString stmt = current.trimmed();
            if (!stmt.isEmpty() && !isClientOnly(stmt))
                out << stmt;
            current.clear();
        } else {
            current += c;
        }
    }
    // A last statement without a closing semicolon is still run.
    const QString tail = current.trimmed();
    if (!tail.isEmpty() && !isClientOnly(tail))
        out << tail;
    return out;
}

void runScript(Connection& connection, const QString& script) {
    // The one transaction is reused. Each commit ends it, and Statement::execute starts it again
    // for the next statement.
    Transaction tr(connection);
    for (const QString& stmt : splitScript(script)) {
        // A COMMIT in the script only commits the work so far. It is never sent to the server.
        if (stmt.compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0 ||
            stmt.compare(QStringLiteral("COMMIT WORK"), Qt::CaseInsensitive) == 0) {
            tr.commit();
            continue;
        }
        try {
            Statement st(tr, stmt);
            st.execute();
        } catch (const Error& e) {
            // Work since the last commit is undone. The new error keeps the server codes but not
            // the OS error number.
            tr.rollbackQuietly();
            const QString msg = e.message() + QStringLiteral("\r\n") + stmt;
            throw e.isClientError() ? Error::client(msg) : Error::server(msg, e.codes());
        }
        tr.commit();
    }
}

void runScriptFile(Connection& connection, const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Error::client(QStringLiteral("Не удается открыть файл %1").arg(fileName));
    runScript(connection, cp1251::toUnicode(f.readAll()));
}

} // namespace db

namespace db {
void createDatabaseFromScript(Connection& connection, const QString& scriptFile) {
    QFile f(scriptFile);
    if (!f.open(QIODevice::ReadOnly))
        throw Error::client(QStringLiteral("Не удается открыть файл %1").arg(scriptFile));
    // The script is read before the database is created, so an unreadable file leaves no new,
    // empty database behind.
    const QString script = cp1251::toUnicode(f.readAll());
    connection.create();
    runScript(connection, script);
}
} // namespace db
