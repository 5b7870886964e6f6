#pragma once
#include "Connection.h"
#include "DbKind.h"
#include "IniFile.h"
#include "Settings.h"

#include <QPointer>
#include <QString>
#include <memory>

class MessageService;

// The program-wide values of one running program: default paths, the three connections, the bank's
// current level and the services every window uses. Created in main and handed to the windows.
class AppContext {
public:
    // `startDir` is the process's working directory at start, `tmpEnv` the value of TMP (may be empty),
    // `iniFile` the configuration file beside the program, `userIniFile` its copy in the user's own
    // configuration folder (written when the program's folder is not writable; none when empty).
    AppContext(ProgramKind program, const QString& startDir, const QString& tmpEnv, const QString& iniFile,
               MessageService* messages, const QString& userIniFile = {});
    ~AppContext();

    ProgramKind program() const { return m_program; }
    MessageService& messages() const { return *m_messages; }
    void setMessages(MessageService* m) { m_messages = m; }
    const Settings& settings() const { return m_settings; }
    IniFile& ini() { return m_ini; }

    QString StartDir;
    QString TmpDir;
    QString LibIndexFile;
    QString LibDir;
    QString PictureFile;
    QString PictureDir;
    int CurLevel = 0;

    // The library browser and the picture viewer: one of each per program, non-modal, owned by the
    // window that first opened them; these guarded pointers let every caller reuse the one window.
    QPointer<QObject> LibViewer;
    QPointer<QObject> PictViewer;

    db::Connection& connection(DbKind kind);
    db::Connection& DB_BTZ() { return connection(DbKind::Bank); }
    db::Connection& DB_Person() { return connection(DbKind::Person); }
    db::Connection& DB_Prot() { return connection(DbKind::Prot); }
    // Kinds this program has connections for (studydesk knows the bank only).
    bool hasConnection(DbKind kind) const;

    // The folder TmpDir stands for when TMP is not set: the user's own cache folder.
    static QString userTempDir();
    // The write-once picture cache: TmpDir/Pict.
    QString pictureCacheDir() const;
    // Library catalogue and the folder that library references are relative to.
    void setLibIndexFile(const QString& file);
    // Puts a connection string that passed its test at the top of the kind's recent list in the INI
    // file (at most four, no duplicates). False when the file cannot be written.
    bool rememberConnection(DbKind kind, const QString& name);
    // The INI section of a kind's recent list.
    static QString iniSection(DbKind kind);

private:
    ProgramKind m_program;
    MessageService* m_messages;
    IniFile m_ini;
    Settings m_settings;
    std::unique_ptr<db::Connection> m_connections[3];
};
