#include "AppContext.h"

#include "RecentList.h"

#include <QDir>
#include <QFileInfo>

const DbKindInfo& dbKindInfo(DbKind kind) {
    static const DbKindInfo infos[3] = {
        {QStringLiteral("тестовых заданий "), QStringLiteral("BTZ"), QStringLiteral("ZELV_BTZ.demo")},
        {QStringLiteral("сотрудников "), QStringLiteral("Person"), QStringLiteral("ZELV_Person.demo")},
        {QStringLiteral("протоколов "), QStringLiteral("Prot"), QStringLiteral("ZELV_Prot.demo")},
    };
    return infos[int(kind) - 1];
}

AppContext::AppContext(ProgramKind program, const QString& startDir, const QString& tmpEnv,
                       const QString& iniFile, MessageService* messages)
    : m_program(program), m_messages(messages), m_ini(iniFile), m_settings(Settings::load(&m_ini)) {
    StartDir = QDir::cleanPath(startDir);
    // Without TMP the cache goes to the system's temporary folder: the root of the drive is not
    // writable on every system.
    TmpDir = tmpEnv.isEmpty() ? QDir::tempPath() : tmpEnv;
    const QDir base(QDir(StartDir).filePath(QStringLiteral("Base")));
    for (DbKind kind : {DbKind::Bank, DbKind::Person, DbKind::Prot}) {
        db::ConnectParams p;
        p.user = m_settings.dbUser;
        p.password = m_settings.dbPassword;
        p.charset = QStringLiteral("WIN1251");
        if (hasConnection(kind))
            p.database = base.filePath(dbKindInfo(kind).fileName);
        m_connections[int(kind) - 1] = std::make_unique<db::Connection>(p);
    }
    setLibIndexFile(QDir(StartDir).filePath(QStringLiteral("LIB/Index.htm")));
}

AppContext::~AppContext() = default;

db::Connection& AppContext::connection(DbKind kind) { return *m_connections[int(kind) - 1]; }

bool AppContext::hasConnection(DbKind kind) const {
    return kind == DbKind::Bank || m_program != ProgramKind::Studydesk;
}

QString AppContext::pictureCacheDir() const { return QDir(TmpDir).filePath(QStringLiteral("Pict")); }

void AppContext::setLibIndexFile(const QString& file) {
    LibIndexFile = file;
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
    m_ini.load();
    RecentList::push(m_ini, iniSection(kind), name);
    return m_ini.save();
}
