/*
 * Creates the database of a package or an export and carries it through to a finished file. The
 * constructor removes any database of that name and creates it with forced writes off and a large
 * page cache. It then runs the schema script, grants every user table and sequence to public, and
 * sets keys and indexes aside while recording the statements that restore them. Any failure in
 * these steps drops the new database. seal() replays the restore statements, reopens with forced
 * writes on and flushes a local file, and the destructor drops a database that was never sealed.
 * Free helpers tell local files from server strings and test whether a database exists or is
 * already open.
 */
#include "bankcraft/core/NewDatabase.h"

#include "Connection.h"
#include "DbError.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "Statement.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace bankcraft {

namespace {

// Page buffers of the attachment that writes a copy (8 KB pages): the engine's default for one
// attachment of the embedded engine is much smaller.
constexpr int kCopyPageBuffers = 16384;

db::ConnectParams createParams(const QString& name, const Settings& settings) {
    return accountParams(name, settings.createUser, settings.createPassword);
}

QString quoted(const QString& identifier) {
    // Doubles any inner quote: my"t becomes "my""t". Quoted names keep their exact case, which is
    // why names read from the system tables are trimmed of their padding first.
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The file is opened later under other accounts (the package account of the receiver, the bank
// account of whoever uses an export), and the engine checks the rights of every one of them.
void grantToEveryone(db::Connection& conn) {
    // All names are read before any grant runs, so no grant executes while a select of the same
    // transaction is still being read.
    db::Transaction tr(conn);
    QStringList grants;
    // Only user tables: system relations and views (rows with a view BLR) are skipped.
    for (const db::Row& r :
         db::query(tr, QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                                      "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null")))
        grants << QStringLiteral("grant all on %1 to public").arg(quoted(r.at(0).toString()));
    for (const db::Row& r :
         db::query(tr, QStringLiteral("select trim(rdb$generator_name) from rdb$generators "
                                      "where coalesce(rdb$system_flag, 0) = 0")))
        grants << QStringLiteral("grant usage on sequence %1 to public").arg(quoted(r.at(0).toString()));
    for (const QString& g : grants)
        db::exec(tr, g);
    tr.commit();
}

void removeExisting(const QString& name, const Settings& settings) {
    // A local name is removed as a file, and a file that exists but cannot be deleted aborts the
    // creation.
    if (isLocalDatabase(name)) {
        if (QFileInfo::exists(name) && !QFile::remove(name))
            throw db::Error::client(QStringLiteral("Не удается удалить файл %1").arg(name));
        return;
    }
    // A server database is attached to with the create account and then dropped.
    db::Connection old(createParams(name, settings));
    try {
        old.open();
    } catch (const db::Error&) {
        return; // nothing there, or nothing this account may remove: the creation tells which
    }
    old.drop();
}

// Removes the database of an attached connection; never throws.
void dropQuietly(db::Connection& conn) noexcept {
    // If the drop fails, the connection is only closed, so the cleanup paths that call this never
    // throw.
    try {
        conn.drop();
    } catch (...) {
        conn.close();
    }
}

// Segments in order of position, quoted, make up the column list that rebuilds the key.
QStringList fieldsOf(db::Transaction& tr, const QString& index) {
    QStringList fields;
    for (const db::Row& r :
         db::query(tr,
                   QStringLiteral("select trim(rdb$field_name) from rdb$index_segments where "
                                  "rdb$index_name = :I order by rdb$field_position"),
                   {{QStringLiteral("I"), index}}))
        fields << quoted(r.at(0).toString());
    return fields;
}

// Takes away the primary and unique keys (unless a foreign key needs them) and switches the other
// indexes off; returns the statements that bring them back.
QStringList setKeysAside(db::Connection& conn) {
    QStringList aside, restore;
    db::Transaction tr(conn);
    // Primary and unique keys backed by user indexes. Those that a foreign key refers to stay in
    // place, since the engine would not drop them while they are referenced.
    const db::Rows keys = db::query(
        tr,
        QStringLiteral(
            "select trim(rc.rdb$constraint_name), trim(rc.rdb$relation_name), trim(rc.rdb$constraint_type), "
            "trim(rc.rdb$index_name), coalesce(i.rdb$index_type, 0) from rdb$relation_constraints rc join "
            "rdb$indices i on i.rdb$index_name = rc.rdb$index_name where coalesce(i.rdb$system_flag, 0) = 0 "
            "and "
            "rc.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE') and not exists (select * from "
            "rdb$ref_constraints r where r.rdb$const_name_uq = "
            "rc.rdb$constraint_name)"));
    for (const db::Row& k : keys) {
        const QString table = quoted(k.at(1).toString());
        const QString constraint = quoted(k.at(0).toString());
        aside << QStringLiteral("alter table %1 drop constraint %2").arg(table, constraint);
        // A primary key on T(A,B) with ascending index PK_T gives: alter table "T" add constraint
        // "PK_T" PRIMARY KEY ("A","B") using index "PK_T". An index type of 1 gives "using desc
        // index".
        restore << QStringLiteral("alter table %1 add constraint %2 %3 (%4) using %5index %6")
                       .arg(table, constraint, k.at(2).toString(),
                            fieldsOf(tr, k.at(3).toString()).join(u','),
                            k.at(4).toInt() == 1 ? QStringLiteral("desc ") : QString(),
                            quoted(k.at(3).toString()));
    }
    // Active user indexes that back no constraint, including foreign key indexes, which appear in
    // rdb$relation_constraints and so stay active.
    const db::Rows indexes = db::query(
        tr, QStringLiteral(
                "select trim(i.rdb$index_name) from rdb$indices i where coalesce(i.rdb$system_flag, 0) = 0 "
                "and coalesce(i.rdb$index_inactive, 0) = 0 and not exists (select * from "
                "rdb$relation_constraints rc where rc.rdb$index_name = i.rdb$index_name)"));
    for (const db::Row& i : indexes) {
        aside << QStringLiteral("alter index %1 inactive").arg(quoted(i.at(0).toString()));
        restore << QStringLiteral("alter index %1 active").arg(quoted(i.at(0).toString()));
    }
    // The metadata reads are committed before the DDL runs as a separate script on the connection.
    tr.commit();
    if (!aside.isEmpty())
        db::runScript(conn, aside.join(QStringLiteral(";\n")));
    return restore;
}

// Once the file is complete, its pages reach the disk before anyone is told it is there.
void flushToDisk(const QString& name) {
#ifdef Q_OS_UNIX
    if (!isLocalDatabase(name))
        return;
    QFile file(name);
    // On Unix the open file's data is forced to disk, and a failed open or fsync throws. Elsewhere
    // nothing is done.
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        throw db::Error::client(QStringLiteral("Не удается записать на диск файл %1").arg(name));
#else
    Q_UNUSED(name);
#endif
}

} // namespace

db::ConnectParams accountParams(const QString& name, const QString& user, const QString& password) {
    db::ConnectParams p;
    p.database = name;
    p.user = user;
    p.password = password;
    p.charset = QStringLiteral("WIN1251");
    return p;
}

bool isLocalDatabase(const QString& name) {
    if (name.startsWith(QLatin1String("\\\\")) || name.contains(QLatin1String("://")))
        return false;
    // Without a colon, the name is a relative or Unix path.
    const qsizetype colon = name.indexOf(u':');
    if (colon < 0)
        return true;
    if (colon == 1 && name.at(0).isLetter())
        return true; // a drive letter
    // A host name, or a host with its port ("server/3051"), comes before the colon of a server's string.
    static const QRegularExpression host(QStringLiteral("^[^/\\\\]+(/[0-9]+)?$"));
    // "server:/d/b.fdb" has "server" before the colon and "srv/3051:C:\b" has "srv/3051", both
    // matching the host pattern, so they are remote. "/d/x:y" has a slash in front of the colon,
    // does not match, and so counts as local.
    return !host.match(name.left(colon)).hasMatch();
}

bool databaseExists(const QString& name, const Settings& settings) {
    if (isLocalDatabase(name))
        return QFileInfo::exists(name);
    // Any db::Error from the attach, including a refused account, is reported as no database.
    db::Connection probe(createParams(name, settings));
    try {
        probe.open();
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

bool isDatabaseOf(const QString& name, const db::Connection& conn) {
    const QString other = conn.databaseName();
    // Only two local files can be the same database, and a server string never matches.
    if (!isLocalDatabase(name) || !isLocalDatabase(other))
        return false;
    const QFileInfo a(name), b(other);
    // Canonical paths resolve links and need both files to exist; otherwise the absolute paths are
    // compared.
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

NewDatabase::NewDatabase(const QString& name, const Settings& settings) {
    removeExisting(name, settings);
    db::ConnectParams params = createParams(name, settings);
    params.forcedWrites = false;
    params.pageBuffers = kCopyPageBuffers;
    m_conn = std::make_unique<db::Connection>(params);
    // The create runs before the try, so a failed creation leaves nothing to drop.
    m_conn->create();
    try {
        db::runScriptFile(*m_conn, settings.bankSchemaScript);
        grantToEveryone(*m_conn);
        m_restore = setKeysAside(*m_conn);
    } catch (...) {
        dropQuietly(*m_conn);
        throw;
    }
}

// A database that seal() did not complete, or one still held when an exception unwinds the copy,
// is dropped here.
NewDatabase::~NewDatabase() {
    if (!m_sealed)
        dropQuietly(*m_conn);
}

void NewDatabase::seal() {
    try {
        // The restore runs while still attached with the copy's parameters; a key that the rows
        // break throws here, and the database is then dropped below.
        if (!m_restore.isEmpty())
            db::runScript(*m_conn, m_restore.join(QStringLiteral(";\n")));
        m_conn->close();
        // The open and close with forced writes on and pageBuffers 0 only hand the new parameters
        // to the engine; nothing is read or written through this attachment.
        db::ConnectParams params = m_conn->params();
        params.forcedWrites = true;
        params.pageBuffers = 0;
        m_conn->setParams(params);
        m_conn->open();
        m_conn->close();
        flushToDisk(params.database);
    } catch (...) {
        dropQuietly(*m_conn);
        // m_sealed is set even on failure, so the destructor does not drop the database a second
        // time.
        m_sealed = true;
        throw;
    }
    m_sealed = true;
}

} // namespace bankcraft
