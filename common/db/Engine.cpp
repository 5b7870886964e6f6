#include "Engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <ibase.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The embedded engine in SuperClassic mode reaches the thread-local storage of its character-set
// module in a way that the leak checker's tracking of __tls_get_addr misreads (it crashes at exit
// scanning a block that is not there). Every program and test that uses the engine links this file,
// so sanitized builds leave that tracking off here; ASAN_OPTIONS still adds to or overrides it.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace db {

namespace {

QString osText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// A folder that only this user can reach: made with mode 0700, or an existing one that is a real
// folder (not a link) owned by this user. Another user's folder of that name is refused, so nobody
// can plant lock files or a configuration under our feet.
bool privateDir(const QString& path, QString* error) {
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("Невозможно создать папку %1: %2").arg(path, osText(errno));
        return false;
    }
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0) {
        *error = QStringLiteral("Папка %1 недоступна: %2").arg(path, osText(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        *error = QStringLiteral("Папка %1 принадлежит другому пользователю или не является папкой").arg(path);
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0) {
        *error = QStringLiteral("Невозможно закрыть папку %1 от других пользователей: %2").arg(path, osText(errno));
        return false;
    }
    return true;
}

// A symbolic link `link` -> `target`, replaced when it points elsewhere. A missing target is skipped.
void linkTo(const QString& target, const QString& link) {
    if (!QFileInfo::exists(target))
        return;
    const QFileInfo current(link);
    if (current.isSymLink() && current.symLinkTarget() == QFileInfo(target).absoluteFilePath())
        return;
    QFile::remove(link);
    QFile::link(target, link);
}

// Writes `contents` unless the file holds them already; the rename makes a half-written file
// impossible even when two programs start at the same moment.
bool writeIfChanged(const QString& path, const QByteArray& contents, QString* error) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == contents)
        return true;
    existing.close();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size() || !f.commit()) {
        *error = QStringLiteral("Невозможно записать файл %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// The engine loads its character sets from the configuration folder and refuses a module reached
// through a symbolic link, so the module is copied, and copied again when the installed one changes.
bool copyIfChanged(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Невозможно прочитать файл %1: %2").arg(source, in.errorString());
        return false;
    }
    return writeIfChanged(target, in.readAll(), error);
}

EngineSetup prepare() {
    EngineSetup setup;
    const QString installed = installedEngineDir();
    const QString base = QStringLiteral("/tmp/zelv-firebird-%1").arg(::geteuid());
    setup.root = base + QStringLiteral("/root");
    setup.lockDir = base + QStringLiteral("/lock");
    QString error;
    const bool dirs = privateDir(base, &error) && privateDir(setup.root, &error) &&
                      privateDir(setup.lockDir, &error) && privateDir(setup.root + QStringLiteral("/intl"), &error);
    if (!dirs) {
        setup.error = error;
        return setup;
    }
    const QDir inst(installed);
    QByteArray conf = "# The embedded engine of the ZELV programs: processes of this user share database files.\n"
                      "# Written at every start; the first setting of a name wins.\n"
                      "ServerMode = SuperClassic\n";
    if (!installed.isEmpty() && QFileInfo::exists(inst.filePath(QStringLiteral("firebird.conf"))))
        conf += "include " + QFile::encodeName(inst.filePath(QStringLiteral("firebird.conf"))) + '\n';
    if (!writeIfChanged(setup.root + QStringLiteral("/firebird.conf"), conf, &error)) {
        setup.error = error;
        return setup;
    }
    if (installed.isEmpty())
        return setup;
    for (const char* name : {"firebird.msg", "databases.conf", "plugins.conf", "fbtrace.conf"})
        linkTo(inst.filePath(QLatin1String(name)), setup.root + u'/' + QLatin1String(name));
    linkTo(inst.filePath(QStringLiteral("intl/fbintl.conf")), setup.root + QStringLiteral("/intl/fbintl.conf"));
    const QString intl = inst.filePath(QStringLiteral("intl/libfbintl.so"));
    if (QFileInfo::exists(intl) && !copyIfChanged(intl, setup.root + QStringLiteral("/intl/libfbintl.so"), &error))
        setup.error = error;
    return setup;
}

} // namespace

QString installedEngineDir() {
    QStringList candidates;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&isc_attach_database), &info) && info.dli_fname) {
        const QString libDir = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
        candidates << libDir + QStringLiteral("/firebird/3.0") << libDir + QStringLiteral("/..") << libDir;
    }
    candidates << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0") << QStringLiteral("/usr/lib/firebird/3.0")
               << QStringLiteral("/opt/firebird");
    for (const QString& dir : std::as_const(candidates))
        if (QFileInfo::exists(dir + QStringLiteral("/firebird.msg")))
            return QDir::cleanPath(dir);
    return {};
}

void initialiseClient() {
    static const bool done = [] {
        ISC_STATUS_ARRAY status;
        isc_db_handle h = 0;
        isc_attach_database(status, 0, "", &h, 0, nullptr);
        if (h) {
            isc_detach_database(status, &h);
        }
        return true;
    }();
    (void)done;
}

EngineSetup configureEngine() {
    static const EngineSetup setup = [] {
        const bool ownRoot = qEnvironmentVariableIsEmpty("FIREBIRD");
        const bool ownLock = qEnvironmentVariableIsEmpty("FIREBIRD_LOCK");
        EngineSetup s = ownRoot || ownLock ? prepare() : EngineSetup{};
        if (s.ok()) {
            if (ownRoot)
                qputenv("FIREBIRD", QFile::encodeName(s.root));
            if (ownLock)
                qputenv("FIREBIRD_LOCK", QFile::encodeName(s.lockDir));
        }
        // What the engine will really use: an administrator's own setting stays in force.
        s.root = qEnvironmentVariable("FIREBIRD");
        s.lockDir = qEnvironmentVariable("FIREBIRD_LOCK");
        return s;
    }();
    return setup;
}

} // namespace db
