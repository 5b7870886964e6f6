/*
 * Runs the first-start choice with three radio buttons: demo data, existing databases, or a
 * server. The two server edits are enabled only for the server choice, and "Продолжить" needs both
 * of them filled. proceed() passes the choice to createDemo or chooseDatabases and closes the
 * dialog only when that call returns true. createDemo writes the demo set into StartDir and points
 * the connections at it. chooseDatabases connects each database the program uses, through the
 * connection dialogs where needed. Both record the outcome in UserSetup. offerFirstStart shows the
 * dialog only when firstStartNeeded says so.
 */
#include "TfmFirstStart.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "DemoWriter.h"
#include "MessageService.h"
#include "TfmConnectBase.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The bank comes first, so chooseDatabases can give up before it touches the personnel and
// protocol connections.
const QList<DbKind> kKinds = {DbKind::Bank, DbKind::Person, DbKind::Prot};

QRadioButton* addChoice(QWidget* parent, QVBoxLayout* layout, const QString& name, const QString& text) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(name);
    layout->addWidget(button);
    return button;
}

QLineEdit* addEdit(QWidget* parent, QFormLayout* form, const QString& name, const QString& label) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    form->addRow(label, edit);
    return edit;
}

} // namespace

TfmFirstStart::TfmFirstStart(AppContext& ctx, UserSetup& setup, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_setup(setup) {
    setObjectName(QStringLiteral("fmFirstStart"));
    setWindowTitle(QStringLiteral("Первый запуск"));

    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(QStringLiteral("В папке %1 нет баз данных ЗЕЛВ.\n"
                                           "Выберите, с какими базами данных будет работать программа "
                                           "(выбор будет запомнен):")
                                .arg(QDir::toNativeSeparators(ctx.StartDir)),
                            this);
    info->setObjectName(QStringLiteral("lbInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);

    m_demo = addChoice(this, layout, QStringLiteral("rbDemo"),
                       QStringLiteral("&Создать демонстрационные базы данных и библиотеку в этой папке"));
    m_databases = addChoice(this, layout, QStringLiteral("rbDatabases"),
                            QStringLiteral("&Указать существующие базы данных"));
    m_server = addChoice(this, layout, QStringLiteral("rbServer"),
                         QStringLiteral("&Работать с базами данных на сервере"));
    auto* form = new QFormLayout;
    // The left margin indents the server fields under their radio button.
    form->setContentsMargins(24, 0, 0, 0);
    m_serverName = addEdit(this, form, QStringLiteral("edServer"), QStringLiteral("Имя сервера:"));
    m_serverFolder =
        addEdit(this, form, QStringLiteral("edServerFolder"), QStringLiteral("Папка баз данных на сервере:"));
    m_serverFolder->setText(QStringLiteral("/srv/zelv"));
    layout->addLayout(form);
    // The demo choice is the default; the updateButtons call at the end of the constructor sets
    // the initial enabled state.
    m_demo->setChecked(true);

    m_ok = new QPushButton(QStringLiteral("Продолжить"), this);
    m_ok->setObjectName(QStringLiteral("bOk"));
    m_ok->setDefault(true);
    auto* later = new QPushButton(QStringLiteral("Позже"), this);
    later->setObjectName(QStringLiteral("bCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(later);
    layout->addLayout(buttons);

    for (QRadioButton* r : {m_demo, m_databases, m_server})
        connect(r, &QRadioButton::toggled, this, &TfmFirstStart::updateButtons);
    connect(m_serverName, &QLineEdit::textChanged, this, &TfmFirstStart::updateButtons);
    connect(m_serverFolder, &QLineEdit::textChanged, this, &TfmFirstStart::updateButtons);
    connect(m_ok, &QPushButton::clicked, this, &TfmFirstStart::proceed);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

// Example: server " srv " and folder "/srv/zelv/" trim to "srv" and "/srv/zelv". With a fileName
// of "bank.gdb" this gives "srv:/srv/zelv/bank.fdb". The folder "d:\base\" gives
// "srv:d:\base\bank.fdb". The loop keeps at least one character, so a folder "/" stays "/".
QString TfmFirstStart::serverDatabase(const QString& server, const QString& folder, DbKind kind) {
    QString dir = folder.trimmed();
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    // completeBaseName drops only the last suffix, so "a.b.gdb" becomes "a.b.fdb".
    const QString file = QFileInfo(dbKindInfo(kind).fileName).completeBaseName() + QStringLiteral(".fdb");
    // A backslash anywhere in the folder selects the Windows separator; otherwise '/' is used.
    return server.trimmed() + u':' + dir + (dir.contains(u'\\') ? u'\\' : u'/') + file;
}

void TfmFirstStart::updateButtons() {
    const bool server = m_server->isChecked();
    m_serverName->setEnabled(server);
    m_serverFolder->setEnabled(server);
    // Outside the server choice the button is always enabled. With it, both fields must hold more
    // than blanks.
    m_ok->setEnabled(!server || (!m_serverName->text().trimmed().isEmpty() &&
                                 !m_serverFolder->text().trimmed().isEmpty()));
}

void TfmFirstStart::proceed() {
    bool done = false;
    if (m_demo->isChecked())
        done = createDemo();
    else
        done =
            chooseDatabases(m_server->isChecked() ? UserSetup::Choice::Server : UserSetup::Choice::Databases);
    // When the chosen path returns false the dialog stays open for another attempt.
    if (done)
        accept();
}

bool TfmFirstStart::createDemo() {
    const QDir dir(m_ctx.StartDir);
    QStringList existing;
    // The demo database files and the library index are looked up relative to StartDir.
    const QStringList ours = demo::demoDatabaseFiles() << demo::demoLibraryIndex();
    for (const QString& f : ours)
        if (QFileInfo::exists(dir.filePath(f)))
            existing << QDir::toNativeSeparators(dir.filePath(f));
    // A declined overwrite returns false before anything is written or changed.
    if (!existing.isEmpty() &&
        !m_ctx.messages().ask(
            QStringLiteral("Внимание!"),
            QStringLiteral("В папке уже есть демонстрационные данные:\r\n%1\r\nЗаменить их?")
                .arg(existing.join(QStringLiteral("\r\n")))))
        return false;
    try {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor when the try block ends, including when writeDemo throws,
        // before the catch shows its message.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        demo::writeDemo(m_ctx.StartDir, true);
    } catch (const demo::DemoError& e) {
        m_ctx.messages().error(QStringLiteral("Ошибка"),
                               QStringLiteral("Не удалось создать демонстрационные базы данных.\r\n") +
                                   e.message());
        return false;
    }
    QList<QPair<DbKind, QString>> forgotten;
    for (DbKind kind : kKinds) {
        // Each kind's connection is closed. The new file name under Base/ is set only for kinds
        // the program has a connection for.
        m_ctx.connection(kind).close();
        if (m_ctx.hasConnection(kind))
            m_ctx.connection(kind).setDatabaseName(
                dir.filePath(QStringLiteral("Base/") + dbKindInfo(kind).fileName));
        // The demo choice is remembered with an empty name for every kind.
        forgotten.append({kind, QString()});
    }
    m_setup.remember(UserSetup::Choice::Demo, forgotten);
    // The result of ConnectDB is not checked; the dialog is accepted in any case.
    ConnectDB(m_ctx, DbKind::Bank);
    return true;
}

bool TfmFirstStart::chooseDatabases(UserSetup::Choice choice) {
    QList<QPair<DbKind, QString>> chosen;
    for (DbKind kind : kKinds) {
        // Kinds the program has no connection for are skipped and left out of the remembered list.
        if (!m_ctx.hasConnection(kind))
            continue;
        db::Connection& conn = m_ctx.connection(kind);
        bool connected = false;
        // Only the server choice tries the derived server name first. For existing databases each
        // kind goes straight to its connection dialog.
        if (choice == UserSetup::Choice::Server) {
            conn.close();
            conn.setDatabaseName(serverDatabase(m_serverName->text(), m_serverFolder->text(), kind));
            connected = ConnectDB(m_ctx, kind);
        }
        if (!connected) {
            TfmConnectBase::run(m_ctx, kind, this);
            // Whether the connection is open after its dialog closes decides the outcome.
            connected = conn.isOpen();
        }
        // Nothing is remembered without the question bank: the dialog stays for another choice.
        if (!connected && kind == DbKind::Bank)
            return false;
        // A personnel or protocol database that stayed unconnected is remembered with an empty
        // name.
        chosen.append({kind, connected ? conn.databaseName() : QString()});
    }
    // A setup file that cannot be written is only reported; the choice still counts as made.
    if (!m_setup.remember(choice, chosen))
        m_ctx.messages().information(QStringLiteral("Внимание!"),
                                     QStringLiteral("Невозможно записать параметры настройки в файл %1.")
                                         .arg(QDir::toNativeSeparators(m_setup.fileName())));
    return true;
}

// Returns true whenever the dialog was shown, whether the user continued or chose "Позже".
bool offerFirstStart(AppContext& ctx, bool perUser, UserSetup& setup, QWidget* parent) {
    if (!firstStartNeeded(ctx, perUser, setup))
        return false;
    TfmFirstStart dialog(ctx, setup, parent);
    dialog.exec();
    return true;
}
