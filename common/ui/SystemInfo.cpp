/*
 * Gathers the operating-system line and the total memory for the about box. Each is split into a
 * pure formatting or parsing function and a reader of the running system (QSysInfo, /proc/meminfo)
 * that feeds it.
 */
#include "SystemInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace systeminfo {

QString formatOsLine(const QString& kernelType, const QString& kernelVersion, const QString& prettyName) {
    // Takes up to three leading numbers. A missing part captures an empty text, which toInt turns
    // into 0, so "6.1" gives build 0 and a version with no leading digits gives 0.0 (Build 0).
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(kernelVersion);
    const int major = m.captured(1).toInt();
    const int minor = m.captured(2).toInt();
    const int build = m.captured(3).toInt();
    QString name = kernelType;
    // Only the first letter is raised, so "linux" becomes "Linux".
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    QString line = QStringLiteral("%1 %2.%3 (Build %4").arg(name).arg(major).arg(minor).arg(build);
    if (!prettyName.isEmpty())
        line += QStringLiteral(": ") + prettyName;
    return line + u')';
}

QString osLine() {
    return formatOsLine(QSysInfo::kernelType(), QSysInfo::kernelVersion(), QSysInfo::prettyProductName());
}

qint64 parseMemTotalKb(const QByteArray& meminfo) {
    static const QRegularExpression memTotal(QStringLiteral("^MemTotal:\\s*(\\d+)"),
                                             QRegularExpression::MultilineOption);
    // MultilineOption lets ^ match at the start of any line, so the MemTotal line is found
    // wherever it sits.
    const QRegularExpressionMatch m = memTotal.match(QString::fromLatin1(meminfo));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

qint64 totalMemoryKb() {
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // /proc files report no size; readAll reads until the end.
    return parseMemTotalKb(f.readAll());
}

QString formatMemoryKb(qint64 kb) {
    const QString digits = QString::number(kb);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes before each digit whose count of digits from the end is a multiple of
        // three, but never right after a minus sign. For example, -123456 gives "-123 456".
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits.at(i - 1).isDigit())
            grouped += QChar(0x00A0);
        grouped += digits.at(i);
    }
    return grouped + QStringLiteral(" KB");
}

} // namespace systeminfo
