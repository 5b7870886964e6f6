#pragma once
#include "Connection.h"

#include <QString>
#include <QStringList>
#include <memory>

struct Settings;

namespace bankcraft {

// The parameters of a connection to `name` under an account of the settings (character set WIN1251).
db::ConnectParams accountParams(const QString& name, const QString& user, const QString& password);

// True for a file that the embedded engine opens; false for a connection string that names a
// server ("host:/path", "host:C:\path", "host/3051:path", "\\host\path", "inet://host/path").
bool isLocalDatabase(const QString& name);

// Whether a database of that name exists: a local file, or a database on a server that the create
// account can attach to.
bool databaseExists(const QString& name, const Settings& settings);

// Whether `name` is the local file that `conn` works on: writing a copy there would destroy it.
bool isDatabaseOf(const QString& name, const db::Connection& conn);

// The new database of an update package or an export, from its creation until it is complete.
//
// A database of that name is removed, the file is created anew (create account of the settings,
// character set WIN1251), given the bank's schema script and opened to every account, since the
// package account or the bank account of another installation reads it later. While the copy is
// written the file has no forced writes, and the keys and indexes of the script are set aside: the
// copy is of no use before its commit, and an index built once over all rows costs far less than one
// kept up to date row by row. seal() builds them again, restores forced writes and flushes a local
// file to the disk. A database that is not sealed is removed when this object goes.
class NewDatabase {
  public:
    // Throws db::Error; nothing of the new database then remains.
    NewDatabase(const QString& name, const Settings& settings);
    ~NewDatabase();
    NewDatabase(const NewDatabase&) = delete;
    NewDatabase& operator=(const NewDatabase&) = delete;

    db::Connection& connection() { return *m_conn; }

    // Completes the database after the copy's commit and closes it. Throws db::Error (a key the rows
    // break, for one); the database is then removed.
    void seal();

  private:
    std::unique_ptr<db::Connection> m_conn;
    QStringList m_restore;
    bool m_sealed = false;
};

} // namespace bankcraft
