/*
 * Writes the demo data set and reports on it. `writeDemo` refuses early when demo files exist
 * without `force`, checks the three schema scripts, builds one `Model`, and writes each database
 * under a `.part` name. Only when all three are complete does it rename them into place, and after
 * that it writes the library. Every failure reaches the caller as a `DemoError`, the only
 * exception `main` catches. `summarise` derives the counts from that same model, and
 * `formatSummary` turns them into the printed text.
 */
#include "DemoWriter.h"

#include "DbError.h"
#include "DemoDatabases.h"
#include "DemoLibrary.h"
#include "DemoModel.h"
#include "DemoPictures.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace demo {

namespace {

// Appended to each final database path to get the temporary file the database is built in.
const QString kPartSuffix = QStringLiteral(".part");

// `multiCorrect` counts questions with more than one correct answer. `pictures` and `helpLinks`
// count questions whose file name is not empty, so a question with two answers and one picture
// adds 2 answers and 1 picture.
DemoSummary summarise(const Model& model, int libraryPages, bool withText) {
    DemoSummary s;
    s.topics = int(model.topics.size());
    s.documents = int(model.documents.size());
    s.questions = int(model.questions.size());
    for (const QuestionRow& q : model.questions) {
        s.answers += int(q.answers.size());
        s.multiCorrect += q.correctCount() > 1 ? 1 : 0;
        s.pictures += q.pictFile.isEmpty() ? 0 : 1;
        s.helpLinks += q.helpFile.isEmpty() ? 0 : 1;
    }
    s.programmes = int(model.programmes.size());
    s.testTypes = int(model.testTypes.size());
    s.tasks = int(model.tasks.size());
    s.cardSets = int(model.cardSets.size());
    for (const CardSetRow& set : model.cardSets)
        s.cards += int(set.cards.size());
    s.firms = int(model.firms.size());
    s.posts = int(model.posts.size());
    s.people = int(model.people.size());
    s.protocols = int(model.protocols.size());
    s.libraryPages = libraryPages;
    s.picturesWithText = withText;
    return s;
}

// An empty setting is treated like a missing file. The path comes back unchanged so the call can
// initialise an array element directly.
QString requireScript(const QString& path, const QString& what) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        throw DemoError(QStringLiteral("Не найден сценарий создания базы данных %1: %2").arg(what, path));
    return path;
}

// A file that is absent is not an error; only an existing file that cannot be removed throws.
void removeFile(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw DemoError(QStringLiteral("Не удается удалить файл %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace

QStringList demoDatabaseFiles() {
    return {QStringLiteral("Base/ZELV_BTZ.demo"), QStringLiteral("Base/ZELV_Person.demo"),
            QStringLiteral("Base/ZELV_Prot.demo")};
}

QString demoLibraryIndex() {
    return QStringLiteral("LIB/Index.htm");
}

DemoSummary writeDemo(const QString& dirName, bool force) {
    const QDir dir(dirName);
    QStringList existing;
    // The library index counts as existing data too. The check runs before anything is created, so
    // a refusal leaves the folder untouched.
    const QStringList ours = demoDatabaseFiles() << demoLibraryIndex();
    for (const QString& f : ours)
        if (QFileInfo::exists(dir.filePath(f)))
            existing << QDir::toNativeSeparators(dir.filePath(f));
    if (!existing.isEmpty() && !force)
        throw DemoError(QStringLiteral("Демонстрационные данные уже существуют:\n  %1\n"
                                       "Чтобы заменить их, запустите команду с ключом --force.")
                            .arg(existing.join(QStringLiteral("\n  "))));

    const Settings settings = Settings::load(nullptr);
    const DatabaseAccount account{settings.dbUser, settings.dbPassword};
    // The scripts are checked before `Base` is made, so a missing script creates no folder.
    const QString scripts[] = {
        requireScript(settings.bankSchemaScript, QStringLiteral("банка тестовых заданий")),
        requireScript(settings.personSchemaScript, QStringLiteral("сотрудников")),
        requireScript(settings.protSchemaScript, QStringLiteral("протоколов"))};

    if (!dir.mkpath(QStringLiteral("Base")))
        throw DemoError(QStringLiteral("Не удается создать папку %1")
                            .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("Base")))));

    // Decided once and passed both to the model and to the summary, so the report matches the
    // pictures actually drawn.
    const bool withText = textRenderingAvailable();
    Model model;
    try {
        // Any `std::exception` from building is rewrapped, because `main` catches only
        // `DemoError`.
        model = buildModel(withText);
    } catch (const std::exception& e) {
        throw DemoError(QString::fromStdString(e.what()));
    }

    QStringList finals, parts;
    for (const QString& f : demoDatabaseFiles()) {
        // Indices follow `demoDatabaseFiles`: 0 is the bank, 1 personnel, 2 protocols. The scripts
        // array and the write calls below rely on that order.
        finals << QDir::cleanPath(QFileInfo(dir.filePath(f)).absoluteFilePath());
        parts << finals.last() + kPartSuffix;
        removeFile(parts.last()); // left over from an interrupted run
    }
    try {
        writeBankDatabase(parts[0], scripts[0], account, model);
        writePersonnelDatabase(parts[1], scripts[1], account, model);
        writeProtocolDatabase(parts[2], scripts[2], account, model);
    } catch (const std::exception& e) {
        // All three temporary files are dropped, including ones already complete. The final files
        // have not been touched at this point.
        for (const QString& p : parts)
            QFile::remove(p);
        // A `db::Error` supplies its own message; any other exception falls back to `what()`.
        const auto* dbError = dynamic_cast<const db::Error*>(&e);
        throw DemoError(QStringLiteral("Ошибка при создании базы данных: %1")
                            .arg(dbError ? dbError->message() : QString::fromStdString(e.what())));
    }
    for (int i = 0; i < finals.size(); ++i) {
        // `QFile::rename` does not overwrite an existing file, so the old database is removed
        // first.
        removeFile(finals[i]);
        if (!QFile::rename(parts[i], finals[i]))
            throw DemoError(
                QStringLiteral("Не удается переименовать %1 в %2")
                    .arg(QDir::toNativeSeparators(parts[i]), QDir::toNativeSeparators(finals[i])));
    }

    // The library is written only after the databases are in place; a failure here keeps the new
    // databases.
    int pages = 0;
    try {
        pages = writeLibrary(dir.filePath(QStringLiteral("LIB")), model);
    } catch (const std::exception& e) {
        throw DemoError(QString::fromStdString(e.what()));
    }
    return summarise(model, pages, withText);
}

QString formatSummary(const DemoSummary& s, const QString& dir) {
    QStringList lines;
    lines << QStringLiteral("Демонстрационные данные записаны в %1").arg(QDir::toNativeSeparators(dir));
    lines << QStringLiteral("  Банк тестовых заданий: тем %1, документов %2, заданий %3 (с несколькими "
                            "правильными ответами %4, с рисунками %5, со ссылками на библиотеку %6), "
                            "вариантов ответа %7")
                 .arg(s.topics)
                 .arg(s.documents)
                 .arg(s.questions)
                 .arg(s.multiCorrect)
                 .arg(s.pictures)
                 .arg(s.helpLinks)
                 .arg(s.answers);
    lines << QStringLiteral(
                 "  Программ %1, типов тестирования %2, сохраненных тестов %3, комплектов билетов %4 "
                 "(билетов %5)")
                 .arg(s.programmes)
                 .arg(s.testTypes)
                 .arg(s.tasks)
                 .arg(s.cardSets)
                 .arg(s.cards);
    lines << QStringLiteral("  Сотрудники: предприятий %1, должностей %2, сотрудников %3")
                 .arg(s.firms)
                 .arg(s.posts)
                 .arg(s.people);
    lines << QStringLiteral("  Протоколов: %1").arg(s.protocols);
    // The page count includes the catalogue, so 13 pages are reported as 12 documents.
    lines << QStringLiteral("  Библиотека: страниц %1 (каталог и %2 документов)")
                 .arg(s.libraryPages)
                 .arg(s.libraryPages - 1);
    // Shown only when captions could not be drawn.
    if (!s.picturesWithText)
        lines << QStringLiteral("  Шрифты недоступны: рисунки без надписей");
    return lines.join(u'\n') + u'\n';
}

} // namespace demo
