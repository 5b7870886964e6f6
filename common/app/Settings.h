#pragma once
#include <QString>

class IniFile;

// Accounts and file locations that are settings rather than code. Each value comes from the
// environment variable named beside it, else from the [Access] or [Schema] section of the
// program's INI file, else from its default. Passwords are never logged or shown.
struct Settings {
    QString dbUser = QStringLiteral("DEMO");                // ZELV_DB_USER, Access/User
    QString dbPassword = QStringLiteral("wendalorik");      // ZELV_DB_PASSWORD, Access/Password
    QString createUser = QStringLiteral("SYSDBA");          // ZELV_CREATE_USER, Access/CreateUser
    QString createPassword = QStringLiteral("plumgrove");   // ZELV_CREATE_PASSWORD, Access/CreatePassword
    QString packageUser = QStringLiteral("ZELV");           // ZELV_PACKAGE_USER, Access/PackageUser
    QString packagePassword = QStringLiteral("hvoq,dnm");   // ZELV_PACKAGE_PASSWORD, Access/PackagePassword
    QString bankSchemaScript;   // ZELV_BANK_SCRIPT, Schema/Bank; default: the project's db/ZELV_BTZ.sql
    QString personSchemaScript; // ZELV_PERSON_SCRIPT, Schema/Person
    QString protSchemaScript;   // ZELV_PROT_SCRIPT, Schema/Prot
    // Seconds an attach waits for the server before it gives up with a clear message.
    int connectTimeout = 15;    // ZELV_CONNECT_TIMEOUT, Connect/Timeout

    static Settings load(const IniFile* ini);
    // The folder of the schema scripts shipped with the programs.
    static QString defaultSchemaDir();
};
