#pragma once
#include "DbKind.h"

#include <QString>

// The names a program shows of itself.
namespace programinfo {
// "ЗЕЛВ-Тестирование", "ЗЕЛВ-Конструктор", "ЗЕЛВ-Обучение": application title and main-window caption.
QString title(ProgramKind program);
// "Модуль тестирования", "Модуль конструктора", "Модуль обучения".
QString moduleName(ProgramKind program);
// The suite's full name.
QString suiteName();
// The two-line banner of the main window.
QString banner(ProgramKind program);
// The program's version, e.g. "2.2.0.0".
QString version();
// The program file's name: "testdesk", "bankcraft", "studydesk".
QString executableName(ProgramKind program);
// What --version prints: the title and the version the about box shows.
QString versionText(ProgramKind program);
// What --help prints: how to start the program and where it looks for its data.
QString helpText(ProgramKind program);
// The configuration file beside the program: its full name with the extension replaced by ".INI";
// a program file without an extension (as on Linux) gets ".INI" appended.
QString iniFileFor(const QString& programFile);
} // namespace programinfo
