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
    return suiteName() + QStringLiteral("\r\n") + QStringLiteral("\"ЗЕЛВ-ТРЕЛОН\" (") + moduleName(program) +
           u')';
}

QString version() {
    return QStringLiteral(ZELV_VERSION_TEXT);
}

QString iniFileFor(const QString& programFile) {
    // Only a dot in the file's own name starts an extension, not one in a folder name.
    const qsizetype nameStart = std::max(programFile.lastIndexOf(u'/'), programFile.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = programFile.lastIndexOf(u'.');
    const QString base = dot > nameStart ? programFile.left(dot) : programFile;
    return base + QStringLiteral(".INI");
}

} // namespace programinfo
