#pragma once
#include <QString>
#include <QStringList>

namespace db {

class Connection;

// Splits a script into statements on ';' (outside quotes and comments). Empty statements and the
// isql-only commands (SET SQL DIALECT, SET NAMES, SET AUTODDL, CONNECT, CREATE DATABASE) are left out.
QStringList splitScript(const QString& script);

// Runs a ';'-terminated script statement by statement in its own transaction, committing after each
// statement so that later statements see the tables of earlier ones. Throws db::Error from the first
// failing statement, whose text is appended to the message.
void runScript(Connection& connection, const QString& script);
// Reads the file as Windows-1251 and runs it.
void runScriptFile(Connection& connection, const QString& fileName);

} // namespace db

namespace db {
// Creates the database named by the connection's parameters and runs the schema script on it;
// the connection stays attached to the new database.
void createDatabaseFromScript(Connection& connection, const QString& scriptFile);
} // namespace db
