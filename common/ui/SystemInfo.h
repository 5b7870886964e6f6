#pragma once
#include <QByteArray>
#include <QString>

// The facts about the computer that the about box shows.
namespace systeminfo {

// The operating-system line. On Linux it reads "<Kernel> <major>.<minor> (Build <patch>: <distribution>)",
// e.g. "Linux 6.1 (Build 0: Debian GNU/Linux 12 (bookworm))": the kernel takes the place of the
// platform and its version, the kernel's patch level that of the build number, and the distribution's
// pretty name that of the service-pack text; without a distribution name the line ends "(Build <patch>)".
QString formatOsLine(const QString& kernelType, const QString& kernelVersion, const QString& prettyName);
QString osLine();

// MemTotal of a /proc/meminfo text, in kilobytes; 0 when absent.
qint64 parseMemTotalKb(const QByteArray& meminfo);
qint64 totalMemoryKb();
// Kilobytes with the digits grouped by three, the groups separated by the no-break space of the
// Russian number format, then " KB": 16384000 gives "16 384 000 KB".
QString formatMemoryKb(qint64 kb);

} // namespace systeminfo
