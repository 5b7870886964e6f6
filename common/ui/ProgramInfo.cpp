/*
 * Maps each program kind to the texts it shows of itself, and builds the --help, --version and
 * banner texts from those same pieces, so a title or module name changed in one switch reaches
 * every text built from it. iniFileFor does not use the kind and works only on the path it is
 * given.
 */
#include "ProgramInfo.h"

#include <algorithm>

namespace programinfo {

QString title(ProgramKind program) {
    switch (program) {
    case ProgramKind::Bankcraft:
        return QStringLiteral("ЗЕЛВ-Конструктор");
    case ProgramKind::Testdesk:
        return QStringLiteral("ЗЕЛВ-Тестирование");
    case ProgramKind::Studydesk:
        return QStringLiteral("ЗЕЛВ-Обучение");
    }
    // A value outside the three named kinds gets an empty title, and moduleName below does the
    // same.
    return {};
}

QString moduleName(ProgramKind program) {
    switch (program) {
    case ProgramKind::Bankcraft:
        return QStringLiteral("Модуль конструктора");
    case ProgramKind::Testdesk:
        return QStringLiteral("Модуль тестирования");
    case ProgramKind::Studydesk:
        return QStringLiteral("Модуль обучения");
    }
    return {};
}

QString suiteName() {
    return QStringLiteral(
        "Программный комплекс для автоматизированного обучения и проверки знаний персонала");
}

QString banner(ProgramKind program) {
    // The suite name and the module line are joined by CR LF, which is what puts the banner on two
    // lines.
    return suiteName() + QStringLiteral("\r\n") + QStringLiteral("\"ЗЕЛВ-ТРЕЛОН\" (") + moduleName(program) +
           u')';
}

QString version() {
    return QStringLiteral(ZELV_VERSION_TEXT);
}

QString executableName(ProgramKind program) {
    static const char* const names[] = {"bankcraft", "testdesk", "studydesk"}; // in ProgramKind order
    // The index is the enumerator's integer value, so adding or reordering a ProgramKind
    // enumerator needs the same change in this table.
    return QLatin1String(names[int(program)]);
}

QString versionText(ProgramKind program) {
    return QStringLiteral("%1 (%2), версия %3\n").arg(title(program), executableName(program), version());
}

QString helpText(ProgramKind program) {
    // The learning program's help lists only the first database file; the other two programs list
    // all three.
    const QString databases = program == ProgramKind::Studydesk
                                  ? QStringLiteral("Base/ZELV_BTZ.demo")
                                  : QStringLiteral("Base/ZELV_BTZ.demo, Base/ZELV_Person.demo, Base/ZELV_Prot.demo");
    return QStringLiteral("%1 \u2014 %2 (%3)\n\n"
                          "Использование: %4 [-h | --help] [-v | --version]\n\n"
                          "  -h, --help     показать эту справку\n"
                          "  -v, --version  показать версию программы\n\n"
                          "Базы данных (%5)\n"
                          "и библиотеку (LIB/Index.htm) программа берет из рабочей папки.\n"
                          "Установленная программа, запущенная из папки без Base (например, из меню),\n"
                          "работает в папке ~/ZELV пользователя; если баз данных там нет, она предлагает\n"
                          "создать демонстрационные базы данных или указать существующие и запоминает выбор\n"
                          "в ~/.config/zelv/ZELV.INI.\n\n"
                          "Переменные окружения: ZELV_DB_USER, ZELV_DB_PASSWORD, ZELV_CONNECT_TIMEOUT, TMP.\n")
        .arg(title(program), suiteName(), moduleName(program), executableName(program), databases);
}

QString iniFileFor(const QString& programFile) {
    // Only a dot in the file's own name starts an extension, not one in a folder name.
    const qsizetype nameStart = std::max(programFile.lastIndexOf(u'/'), programFile.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = programFile.lastIndexOf(u'.');
    // The strict comparison keeps a leading dot in the name: "/x/.prog" has nameStart 3 and its
    // dot at 3, so it becomes "/x/.prog.INI". For "/opt/a.b/prog", nameStart is 9 and the last dot
    // is at 6, so the result is "/opt/a.b/prog.INI".
    const QString base = dot > nameStart ? programFile.left(dot) : programFile;
    return base + QStringLiteral(".INI");
}

} // namespace programinfo
