/*
 * Builds a program's settings. Fields start at their defaults, and the schema scripts start in the
 * folder that defaultSchemaDir finds. Each value can then be replaced by its environment variable
 * or, failing that, by its INI entry. The connect time-out is read as text and is accepted only
 * when it is a positive whole number.
 */
#include "Settings.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef ZELV_DB_SCRIPTS_DIR
// When the build does not define the scripts folder, the last fallback of defaultSchemaDir is an
// empty path.
#define ZELV_DB_SCRIPTS_DIR ""
#endif

namespace {
// An empty environment variable counts as unset. An empty INI value, or no INI file at all (null
// ini), leaves target as it was, so the default or the earlier value survives.
void pick(QString& target, const char* env, const IniFile* ini, const char* section, const char* key) {
    const QString fromEnv = qEnvironmentVariable(env);
    if (!fromEnv.isEmpty()) {
        target = fromEnv;
        return;
    }
    if (ini) {
        const QString fromIni = ini->value(QLatin1String(section), QLatin1String(key));
        if (!fromIni.isEmpty())
            target = fromIni;
    }
}
} // namespace

QString Settings::defaultSchemaDir() {
    // Installed beside the programs ("db" next to the executable's folder) or, in a build tree,
    // the source folder the build was configured from.
    if (QCoreApplication::instance()) {
        // The candidates are tried in order, so a db folder beside the executable wins over ../db
        // and then ../share/zelv/db. A folder counts only if it holds ZELV_BTZ.sql. The check on
        // the application instance skips this search when there is no application object.
        const QDir appDir(QCoreApplication::applicationDirPath());
        for (const QString& rel : {QStringLiteral("db"), QStringLiteral("../db"), QStringLiteral("../share/zelv/db")})
            if (QFileInfo::exists(appDir.filePath(rel + QStringLiteral("/ZELV_BTZ.sql"))))
                return QDir::cleanPath(appDir.filePath(rel));
    }
    return QStringLiteral(ZELV_DB_SCRIPTS_DIR);
}

Settings Settings::load(const IniFile* ini) {
    Settings s;
    const QDir dir(defaultSchemaDir());
    s.bankSchemaScript = dir.filePath(QStringLiteral("ZELV_BTZ.sql"));
    s.personSchemaScript = dir.filePath(QStringLiteral("ZELV_Person.sql"));
    s.protSchemaScript = dir.filePath(QStringLiteral("ZELV_Prot.sql"));
    pick(s.dbUser, "ZELV_DB_USER", ini, "Access", "User");
    pick(s.dbPassword, "ZELV_DB_PASSWORD", ini, "Access", "Password");
    pick(s.createUser, "ZELV_CREATE_USER", ini, "Access", "CreateUser");
    pick(s.createPassword, "ZELV_CREATE_PASSWORD", ini, "Access", "CreatePassword");
    pick(s.packageUser, "ZELV_PACKAGE_USER", ini, "Access", "PackageUser");
    pick(s.packagePassword, "ZELV_PACKAGE_PASSWORD", ini, "Access", "PackagePassword");
    pick(s.bankSchemaScript, "ZELV_BANK_SCRIPT", ini, "Schema", "Bank");
    pick(s.personSchemaScript, "ZELV_PERSON_SCRIPT", ini, "Schema", "Person");
    pick(s.protSchemaScript, "ZELV_PROT_SCRIPT", ini, "Schema", "Prot");
    // A time-out that is not a positive number keeps the default: waiting for ever is what it prevents.
    QString timeout;
    // For example, " 30 " trims to 30 and replaces the default of 15, while "0", "-5", "abc" or an
    // absent value all keep 15.
    pick(timeout, "ZELV_CONNECT_TIMEOUT", ini, "Connect", "Timeout");
    bool ok = false;
    const int seconds = timeout.trimmed().toInt(&ok);
    if (ok && seconds > 0)
        s.connectTimeout = seconds;
    return s;
}
