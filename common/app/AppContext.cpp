/*
 * Builds the shared context of a program: its start and temporary folders, one database connection
 * for each of the bank, personnel and protocol kinds, and the library index page with its folder.
 * Connections are kept at index kind minus one, the same index the dbKindInfo table uses. They are
 * created with settings from the ini but given a file path only for the kinds this program uses.
 * rememberConnection records chosen database names under each kind's ini section.
 */
#include "AppContext.h"

#include "RecentList.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

const DbKindInfo& dbKindInfo(DbKind kind) {
    static const DbKindInfo infos[3] = {
        {QStringLiteral("тестовых заданий "), QStringLiteral("BTZ"), QStringLiteral("ZELV_BTZ.demo")},
        {QStringLiteral("сотрудников "), QStringLiteral("Person"), QStringLiteral("ZELV_Person.demo")},
        {QStringLiteral("протоколов "), QStringLiteral("Prot"), QStringLiteral("ZELV_Prot.demo")},
    };
    // Valid only for kinds 1 to 3, in the order Bank, Person, Prot.
    return infos[int(kind) - 1];
}

AppContext::AppContext(ProgramKind program, const QString& startDir, const QString& tmpEnv,
                       const QString& iniFile, MessageService* messages, const QString& userIniFile)
    : m_program(program), m_messages(messages), m_ini(iniFile, userIniFile), m_settings(Settings::load(&m_ini)) {
    StartDir = QDir::cleanPath(startDir);
    TmpDir = tmpEnv.isEmpty() ? userTempDir() : tmpEnv;
    const QDir base(QDir(StartDir).filePath(QStringLiteral("Base")));
    for (DbKind kind : {DbKind::Bank, DbKind::Person, DbKind::Prot}) {
        db::ConnectParams p;
        p.user = m_settings.dbUser;
        p.password = m_settings.dbPassword;
        p.charset = QStringLiteral("WIN1251");
        p.connectTimeout = m_settings.connectTimeout;
        // Studydesk gets only the bank file; its other two connections are created without a
        // database path.
        if (hasConnection(kind))
            p.database = base.filePath(dbKindInfo(kind).fileName);
        m_connections[int(kind) - 1] = std::make_unique<db::Connection>(p);
    }
    setLibIndexFile(QDir(StartDir).filePath(QStringLiteral("LIB/Index.htm")));
}

AppContext::~AppContext() = default;

QString AppContext::userTempDir() {
    // Without TMP the cache goes to a folder of the user's own: one folder of the machine shared by
    // every user would let one user's program read, replace or delete another's pictures.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Falls back to ~/.cache when the platform reports no cache location.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir(base).filePath(QStringLiteral("zelv"));
}

db::Connection& AppContext::connection(DbKind kind) { return *m_connections[int(kind) - 1]; }

bool AppContext::hasConnection(DbKind kind) const {
    return kind == DbKind::Bank || m_program != ProgramKind::Studydesk;
}

QString AppContext::pictureCacheDir() const { return QDir(TmpDir).filePath(QStringLiteral("Pict")); }

void AppContext::setLibIndexFile(const QString& file) {
    LibIndexFile = file;
    // LibDir is the absolute folder of the index file and follows every change of it.
    LibDir = QFileInfo(file).absolutePath();
}

QString AppContext::iniSection(DbKind kind) {
    switch (kind) {
    case DbKind::Bank:
        return QStringLiteral("DB_BTZ");
    case DbKind::Person:
        return QStringLiteral("DB_Pers");
    case DbKind::Prot:
        return QStringLiteral("DB_Prot");
    }
    return {};
}

bool AppContext::rememberConnection(DbKind kind, const QString& name) {
    // The ini is reloaded first so the push and save start from the file's current contents. The
    // result reports whether saving succeeded.
    m_ini.load();
    RecentList::push(m_ini, iniSection(kind), name);
    return m_ini.save();
}
