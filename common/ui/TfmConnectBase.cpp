/*
 * Builds the connection dialog for one database kind and tests a connection string typed into it.
 * The constructor picks the help text and the caption by kind. It re-reads the INI file and turns
 * the kind's recent entries into menu items that copy their text into the edit. The edit starts
 * with the connection's current database name. test() swaps the typed name into the kind's
 * connection and checks it with ConnectDB. On success it reports the result and records the name
 * through rememberConnection; on failure it puts the previous name back. run() chooses the
 * subclass for the kind and shows it modally.
 */
#include "TfmConnectBase.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "DbError.h"
#include "MessageService.h"
#include "RecentList.h"
#include "TfmViewDBConnect.h"
#include "TfmViewDB_PersConnect.h"
#include "TfmViewDB_ProtConnect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Caption above the edit. The switch covers each DbKind; the empty return is reached only for a
// value outside the enum.
QString pathLabel(DbKind kind) {
    switch (kind) {
    case DbKind::Bank:
        return QStringLiteral("Путь к базе тестовых заданий");
    case DbKind::Person:
        return QStringLiteral("Путь к базе сотрудников");
    case DbKind::Prot:
        return QStringLiteral("Путь к базе протоколов");
    }
    return {};
}

QString helpText(DbKind kind) {
    // The sample file name is built from the kind's type code in lower case; a type code "ABC"
    // would give zelv_abc.fdb.
    const QString file = QStringLiteral("zelv_%1.fdb").arg(dbKindInfo(kind).typeCode.toLower());
    // QString::arg fills every %1 marker, so the same file name appears in all three examples that
    // use it.
    return QStringLiteral(
               "База данных задается именем сервера и локальным путем к файлу базы данных на этом сервере "
               "либо именем сервера и псевдонимом (alias), который зарегистрировал на сервере его "
               "администратор.\n\n"
               "Протокол TCP/IP: имя сервера, двоеточие, диск (если есть), путь и имя файла, "
               "или имя сервера, двоеточие и псевдоним. Примеры:\n"
               "    server:/var/lib/firebird/data/%1\n"
               "    server:d:\\base\\%1\n"
               "    server:alias\n\n"
               "Именованные каналы Windows: две обратные косые черты, имя сервера, обратная косая черта, "
               "затем диск, путь и имя файла или псевдоним. Примеры:\n"
               "    \\\\server\\d:\\base\\%1\n"
               "    \\\\server\\alias")
        .arg(file);
}

} // namespace

TfmConnectBase::TfmConnectBase(AppContext& ctx, DbKind kind, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_kind(kind) {
    setWindowTitle(QStringLiteral("Подключение к базе данных"));

    auto* memo = new QPlainTextEdit(helpText(kind), this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    auto* label = new QLabel(pathLabel(kind), this);
    label->setObjectName(QStringLiteral("lbPath"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("DBConnString"));
    label->setBuddy(m_edit);

    // The recent list: the entries of the kind's INI section that name a database; the button is
    // disabled while there are none.
    m_recent = new QMenu(this);
    m_recent->setObjectName(QStringLiteral("pmBaseList"));
    // Loaded again here so the menu shows the file as it is when the dialog opens, not as it was
    // read earlier.
    m_ctx.ini().load();
    for (const QString& name : RecentList::entries(m_ctx.ini(), AppContext::iniSection(kind))) {
        QAction* item = m_recent->addAction(name);
        // The name is captured by value, so each action copies its own string into the edit.
        connect(item, &QAction::triggered, this, [this, name] { m_edit->setText(name); });
    }
    auto* recentButton = new QToolButton(this);
    recentButton->setObjectName(QStringLiteral("bBaseList"));
    recentButton->setText(QStringLiteral(">>"));
    recentButton->setToolTip(QStringLiteral("Последние открытые БД"));
    // The list drops down as soon as the button is pressed, next to it.
    recentButton->setMenu(m_recent);
    recentButton->setPopupMode(QToolButton::InstantPopup);
    // Hides the drop-down arrow, so the button shows only ">>".
    recentButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    recentButton->setEnabled(!m_recent->isEmpty());

    auto* test = new QPushButton(QStringLiteral("Тест"), this);
    test->setObjectName(QStringLiteral("btnTest"));
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setObjectName(QStringLiteral("btnExit"));

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(recentButton);
    editRow->addWidget(m_edit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(test);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo, 1);
    layout->addWidget(label);
    layout->addLayout(editRow);
    layout->addLayout(buttons);
    resize(520, 400);

    connect(test, &QPushButton::clicked, this, &TfmConnectBase::test);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // The edit starts with the name the connection holds now, not with an entry from the recent
    // list.
    m_edit->setText(m_ctx.connection(kind).databaseName());
}

void TfmConnectBase::test() {
    db::Connection& conn = m_ctx.connection(m_kind);
    const QString name = m_edit->text();
    // The old name and open state are taken before close() so the failure branch can restore both.
    const QString previous = conn.databaseName();
    const bool wasOpen = conn.isOpen();
    // Closed first so that ConnectDB opens the connection under the new name rather than keeping
    // the old session.
    conn.close();
    conn.setDatabaseName(name);
    if (!ConnectDB(m_ctx, m_kind)) {
        // A name that failed its test does not replace the one in force: the program goes on with
        // the database it had, and the typed name stays in the edit to be corrected.
        conn.setDatabaseName(previous);
        // Reopened only if it was open before the test; a connection that was closed stays closed.
        if (wasOpen) {
            try {
                conn.open();
            } catch (const db::Error&) {
                // The next action that needs it opens and checks it through ConnectDB.
            }
        }
        return;
    }
    QString text = QStringLiteral("База данных подключена.");
    // The access level is added only in Bankcraft and only for the question bank. It shows
    // CurLevel as it stands after ConnectDB.
    if (m_ctx.program() == ProgramKind::Bankcraft && m_kind == DbKind::Bank)
        text += QStringLiteral("\r\n") + QStringLiteral("Уровень доступа ") + QString::number(m_ctx.CurLevel);
    m_ctx.messages().information(QStringLiteral("Внимание!"), text);
    // The recent list is a convenience: a configuration file that cannot be written costs nothing else.
    m_ctx.rememberConnection(m_kind, name);
}

// Each dialog lives on the stack, so it is destroyed as soon as exec() returns.
void TfmConnectBase::run(AppContext& ctx, DbKind kind, QWidget* parent) {
    switch (kind) {
    case DbKind::Bank:
        TfmViewDBConnect(ctx, parent).exec();
        break;
    case DbKind::Person:
        TfmViewDB_PersConnect(ctx, parent).exec();
        break;
    case DbKind::Prot:
        TfmViewDB_ProtConnect(ctx, parent).exec();
        break;
    }
}
