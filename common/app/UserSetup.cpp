/*
 * Reads and writes the first-start answers in a user INI file, under the section Start. It keeps
 * the choice as a name, plus one connection string per database kind, keyed by
 * AppContext::iniSection. applyTo copies those strings into a context's connections.
 * firstStartNeeded combines the remembered choice with whether the bank file exists in Base.
 */
#include "UserSetup.h"

#include "AppContext.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Start");

const QList<QPair<UserSetup::Choice, QString>>& choiceNames() {
    static const QList<QPair<UserSetup::Choice, QString>> names = {
        {UserSetup::Choice::Demo, QStringLiteral("Demo")},
        {UserSetup::Choice::Databases, QStringLiteral("Databases")},
        {UserSetup::Choice::Server, QStringLiteral("Server")},
    };
    return names;
}

} // namespace

UserSetup::UserSetup(const QString& file) : m_ini(file) {}

QString UserSetup::defaultFile() {
    return IniFile::userCopyFor(QStringLiteral("ZELV.INI"));
}

UserSetup::Choice UserSetup::choice() const {
    const QString text = m_ini.value(kSection, QStringLiteral("Choice")).trimmed();
    // Matching ignores case and surrounding blanks, so " demo " reads as Demo. An unknown or
    // absent value gives None.
    for (const auto& [choice, name] : choiceNames())
        if (text.compare(name, Qt::CaseInsensitive) == 0)
            return choice;
    return Choice::None;
}

QString UserSetup::database(DbKind kind) const {
    return m_ini.value(kSection, AppContext::iniSection(kind));
}

bool UserSetup::remember(Choice choice, const QList<QPair<DbKind, QString>>& databases) {
    // The file is read again before it is changed, so the save starts from its current contents
    // rather than from what was read at construction.
    m_ini.load();
    // Choice::None has no name in the table, so remembering None leaves the earlier choice in the
    // file.
    for (const auto& [c, name] : choiceNames())
        if (c == choice)
            m_ini.setValue(kSection, QStringLiteral("Choice"), name);
    for (const auto& [kind, name] : databases)
        m_ini.setValue(kSection, AppContext::iniSection(kind), name);
    // The folder is made before saving because it may not exist yet on a first start. If mkpath
    // fails, the save is not attempted and the result is false.
    return QDir().mkpath(QFileInfo(m_ini.fileName()).absolutePath()) && m_ini.save();
}

void UserSetup::applyTo(AppContext& ctx) const {
    for (DbKind kind : {DbKind::Bank, DbKind::Person, DbKind::Prot}) {
        const QString name = database(kind);
        // An empty remembered name keeps the connection's current database. A kind the program has
        // no connection for is skipped.
        if (ctx.hasConnection(kind) && !name.isEmpty())
            ctx.connection(kind).setDatabaseName(name);
    }
}

bool firstStartNeeded(const AppContext& ctx, bool perUser, const UserSetup& setup) {
    const QString bank =
        QDir(ctx.StartDir).filePath(QStringLiteral("Base/") + dbKindInfo(DbKind::Bank).fileName);
    // A demo that was made here and later deleted is offered again; databases elsewhere are not looked for.
    const UserSetup::Choice choice = setup.choice();
    // For example, perUser with the choice Demo and the bank file deleted gives true, so the first
    // start is offered again. The choice Server gives false whatever files exist.
    return perUser && choice != UserSetup::Choice::Databases && choice != UserSetup::Choice::Server &&
           !QFileInfo::exists(bank);
}
