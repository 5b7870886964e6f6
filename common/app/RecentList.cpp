/*
 * Keeps a recent list in keys Name1 to Name4 of one INI section. read always pads it to four, and
 * push rewrites all four keys so emptied slots are cleared in the file.
 */
#include "RecentList.h"

#include "IniFile.h"

namespace RecentList {

QStringList read(const IniFile& ini, const QString& section) {
    QStringList out;
    for (int i = 1; i <= kSize; ++i)
        out << ini.value(section, QStringLiteral("Name%1").arg(i));
    return out;
}

QStringList entries(const IniFile& ini, const QString& section) {
    QStringList out = read(ini, section);
    out.removeIf([](const QString& s) { return s.trimmed().isEmpty(); });
    return out;
}

void push(IniFile& ini, const QString& section, const QString& name) {
    const QString entry = name.trimmed();
    if (entry.isEmpty())
        return;
    QStringList list = read(ini, section);
    // Matching uses trimmed text, so " a" and "a" are one entry. Blanks and the old copy go before
    // the new entry is put first, and only the first four are written back.
    list.removeIf([&](const QString& s) { return s.trimmed().isEmpty() || s.trimmed() == entry; });
    list.prepend(entry);
    for (int i = 0; i < kSize; ++i)
        ini.setValue(section, QStringLiteral("Name%1").arg(i + 1), i < list.size() ? list.at(i) : QString());
}

} // namespace RecentList
