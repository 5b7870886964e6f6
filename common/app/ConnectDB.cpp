#include "ConnectDB.h"

#include "AppContext.h"
#include "DbError.h"
#include "ErrorText.h"
#include "MessageService.h"
#include "Statement.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kAttention = QStringLiteral("Внимание!");
const QString kRequiredVersion = QStringLiteral("2.2_DEMO");

// The hourglass for the length of a check, restored on every way out.
class WaitCursor {
public:
    WaitCursor() : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_active)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_active;
};

// The texts that differ between the programs; studydesk speaks of the question bank only.
struct Texts {
    bool study;
    QString word;

    QString version(const QString& content) const {
        return (study ? QStringLiteral("Версия базы данных = ")
                      : QStringLiteral("Версия базы данных ") + word + QStringLiteral("= ")) +
               content + kCrLf + QStringLiteral("Требуется база данных версии 2.2_DEMO");
    }
    QString kind(const QString& found) const {
        QString name;
        if (!study && found == QLatin1String("BTZ"))
            name = QStringLiteral("тестовых заданий.");
        else if (found == QLatin1String("Prot"))
            name = QStringLiteral("протоколов.");
        else
            name = QStringLiteral("сотрудников.");
        return QStringLiteral("Попытка подключить БД ") + name + kCrLf +
               (study ? QStringLiteral("Требуется БД тестовых заданий") : QStringLiteral("Требуется БД ") + word);
    }
    QString permission() const {
        return (study ? QStringLiteral("Отсутствуют права на работу с базой данных.")
                      : QStringLiteral("Отсутствуют права на работу с базой данных ") + word + QStringLiteral(".")) +
               kCrLf + QStringLiteral("Возможно, выбранный файл не является базой данных ЗЕЛВ.");
    }
    QString otherFailure() const {
        return (study ? QStringLiteral("Версия базы данных не соответствует версии программы.")
                      : QStringLiteral("Версия базы данных ") + word +
                            QStringLiteral("не соответствует версии программы.")) +
               kCrLf + QStringLiteral("Требуется база данных версии 2.2_DEMO");
    }
    QString client(const QString& error) const {
        return QStringLiteral("В результате попытки подключения к БД") + (study ? QString() : QStringLiteral(" ") + word) +
               kCrLf + QStringLiteral("  получено сообщение об ошибке:") + kCrLf + error;
    }
};

// A server's refusal: what happened in Russian first, then the fixed lead-in and the server's text.
void showServerError(MessageService& msg, const db::Error& e) {
    const QString first = errortext::headline(e);
    msg.show(QStringLiteral("Ошибка сервера"),
             (first.isEmpty() ? QString() : first + kCrLf) + QStringLiteral("В результате попытки подключения к серверу") +
                 kCrLf + QStringLiteral("  получено сообщение об ошибке:") + kCrLf + e.message(),
             MessageService::Icon::Error);
}

QString readSys(db::Transaction& tr, const QString& sql) {
    db::Statement st(tr, sql);
    st.execute();
    if (!st.next())
        return {};
    const QString content = st.value(QStringLiteral("Content")).toString();
    st.closeCursor();
    return content;
}

// Reads and checks the SYS rows; false (connection closed, message shown) when they do not fit.
bool checkSys(AppContext& ctx, DbKind kind, const Texts& texts) {
    db::Connection& conn = ctx.connection(kind);
    db::Transaction& tr = conn.defaultTransaction();
    MessageService& msg = ctx.messages();
    const QString version = readSys(tr, QStringLiteral("Select * from Sys where Param= 'VersionDB'"));
    if (version != kRequiredVersion) {
        msg.information(kAttention, texts.version(version));
        conn.close();
        return false;
    }
    const QString type = readSys(tr, QStringLiteral("Select * from Sys where Param= 'DBType'"));
    if (type != dbKindInfo(kind).typeCode) {
        msg.information(kAttention, texts.kind(type));
        conn.close();
        return false;
    }
    if (ctx.program() == ProgramKind::Bankcraft && kind == DbKind::Bank) {
        // A bank whose level cannot be read cannot be edited safely: it is refused like a bank of
        // another version rather than opened with a guessed level.
        bool ok = false;
        const int level = readSys(tr, QStringLiteral("Select * from Sys where Param= 'CurLevel'")).trimmed().toInt(&ok);
        if (!ok || level < 0)
            throw db::Error::client(QStringLiteral("CurLevel"));
        ctx.CurLevel = level;
    }
    tr.commit();
    return true;
}

} // namespace

bool ConnectDB(AppContext& ctx, DbKind kind) {
    WaitCursor wait;
    const bool study = ctx.program() == ProgramKind::Studydesk;
    if (study)
        kind = DbKind::Bank;
    const Texts texts{study, dbKindInfo(kind).word};
    db::Connection& conn = ctx.connection(kind);
    MessageService& msg = ctx.messages();
    try {
        conn.close();
        conn.open();
        conn.defaultTransaction().start();
    } catch (const db::Error& e) {
        if (e.isClientError()) {
            msg.show(QStringLiteral("Ошибка клиента"), texts.client(e.message()), MessageService::Icon::Error);
        } else if (e.code() == db::codes::LoginRefused) {
            conn.close();
            msg.information(kAttention, errortext::headline(e) + kCrLf +
                                            QStringLiteral("Не зарегистрирован пользователь \"ZELV\".") + kCrLf +
                                            QStringLiteral("Обратитесь к Администратору БД."));
        } else {
            showServerError(msg, e);
        }
        conn.close();
        return conn.isOpen();
    }
    try {
        checkSys(ctx, kind, texts);
    } catch (const db::Error& e) {
        conn.close();
        if (!e.isClientError() && e.hasCode(db::codes::NoPermission))
            msg.information(kAttention, texts.permission());
        else if (!e.isClientError() && !errortext::headline(e).isEmpty())
            // A damaged file or a server gone mid-check is no matter of versions: restoring a copy
            // or reaching the server helps, upgrading does not.
            showServerError(msg, e);
        else
            msg.information(kAttention, texts.otherFailure());
    }
    return conn.isOpen();
}

bool ensureConnected(AppContext& ctx, DbKind kind) {
    if (ctx.program() == ProgramKind::Studydesk)
        kind = DbKind::Bank;
    // A connection the server has dropped (a restart, a network break) counts as closed, so the
    // action reconnects instead of failing on a dead handle.
    return ctx.connection(kind).ping() || ConnectDB(ctx, kind);
}
