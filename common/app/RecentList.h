#pragma once
#include <QStringList>

class IniFile;

// The recently used connection strings of one INI section: keys Name1 to Name4, newest first.
namespace RecentList {
constexpr int kSize = 4;
// Always four entries; missing keys read as empty texts.
QStringList read(const IniFile& ini, const QString& section);
// The entries worth offering: the non-empty ones, newest first.
QStringList entries(const IniFile& ini, const QString& section);
// Moves `name` to the top, dropping an older copy and anything past the fourth.
void push(IniFile& ini, const QString& section, const QString& name);
} // namespace RecentList
