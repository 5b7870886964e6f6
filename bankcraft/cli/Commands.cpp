// The actions of the command line. Each checks its own arguments, refuses to replace a file without
// --force, and then runs the same action as the designer's menu item.
#include "bankcraft/cli/CommandLine.h"
#include "bankcraft/cli/ConsoleMessages.h"

#include "bankcraft/core/AccessLevel.h"
#include "bankcraft/core/AdminActions.h"
#include "bankcraft/core/BankCopy.h"
#include "bankcraft/core/ImportCommand.h"
#include "bankcraft/core/NewDatabase.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "protocols/ReportPreview.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextStream>

namespace bankcraft::cli {

namespace {

// Its name is receive-update's font option, so giving --report makes `run` create an offscreen GUI
// application to lay the PDF out.
const QCommandLineOption kReport(QStringLiteral("report"),
                                 QStringLiteral("записать отчет о новых и устаревших заданиях в PDF"),
                                 QStringLiteral("FILE.pdf"));
const QCommandLineOption kAllQuestions(QStringLiteral("all-questions"),
                                       QStringLiteral("выгрузить все вопросы, а не только вопросы программ"));

// --tema and --doc are shared: import requires both, and export-text requires --tema and accepts
// --doc. addOptions registers each only once.
const QCommandLineOption kTema(QStringLiteral("tema"),
                               QStringLiteral("тема: код и, когда кодом обозначено несколько тем, уровень"),
                               QStringLiteral("CODE[:LEVEL]"));
const QCommandLineOption kDoc(QStringLiteral("doc"),
                              QStringLiteral("документ темы: код и, когда нужно, уровень"),
                              QStringLiteral("CODE[:LEVEL]"));

const QCommandLineOption
    kFormat(QStringLiteral("format"),
            QStringLiteral("формат текста: zelv, gift или aiken (по умолчанию распознается)"),
            QStringLiteral("FORMAT"));
const QCommandLineOption
    kPlace(QStringLiteral("place"),
           QStringLiteral("раздел|глава|пункт вопросов GIFT и Aiken (по умолчанию 1|1|1)"),
           QStringLiteral("R|G|P"));

// An existing file is replaced only with --force; the action's own question is then answered "Да".
bool mayReplace(Invocation& in, const QString& file, bool database) {
    // A database target is checked through the settings' notion of a database, and a plain file by
    // its path. On the go-ahead, the console answer is set to "yes" so that the core action's own
    // overwrite question passes.
    const bool exists = database ? databaseExists(file, in.ctx.settings()) : QFileInfo::exists(file);
    if (exists && !in.force) {
        in.err << QStringLiteral("Файл %1 уже существует. Укажите --force, чтобы переписать его.").arg(file)
               << Qt::endl;
        return false;
    }
    in.messages.setAnswer(true);
    return true;
}

bool prepare(Invocation& in) {
    // The action's value is the package file to write.
    if (!mayReplace(in, in.value, true))
        return false;
    ConsoleProgress progress(in.err);
    return prepareUpdate(in.ctx, in.value, progress);
}

bool receive(Invocation& in) {
    // Without --report the answer is "no", so receiveUpdate skips building the lists and the
    // callback is never reached with an empty path. With --report the answer is "yes", and the
    // report file is checked first.
    const QString report = in.parser.value(kReport);
    if (!report.isEmpty() && !mayReplace(in, report, false))
        return false;
    in.messages.setAnswer(!report.isEmpty());
    ConsoleProgress progress(in.err);
    return receiveUpdate(in.ctx, in.value, progress, [&](std::unique_ptr<QTextDocument> doc) {
        QString error;
        // Returning false here stops the receipt before the package is received.
        if (!protocols::ReportExport::toPdf(*doc, report, &error)) {
            in.err << QStringLiteral("Не удается записать отчет в файл %1: %2").arg(report, error)
                   << Qt::endl;
            return false;
        }
        in.err << QStringLiteral("Отчет о новых и устаревших заданиях записан в файл %1").arg(report)
               << Qt::endl;
        return true;
    });
}

bool exportAll(Invocation& in) {
    if (!mayReplace(in, in.value, true))
        return false;
    ConsoleProgress progress(in.err);
    return exportBankTo(in.ctx, in.value, ExportChoice::wholeBank(), progress);
}

// The codes of "1,5,12"; nothing when the list is empty or holds anything but codes.
std::optional<QSet<int>> programmeCodes(const QString& text) {
    // Splits on commas and drops empty parts. For example, "1, 5,,12" gives {1,5,12}, and a
    // repeated code collapses in the set. "1,a" gives nothing, and so do "" and ",", because they
    // leave no codes.
    QSet<int> codes;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int code = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        codes.insert(code);
    }
    return codes.isEmpty() ? std::nullopt : std::optional<QSet<int>>(codes);
}

bool exportProgrammes(Invocation& in) {
    const std::optional<QSet<int>> codes = programmeCodes(in.value);
    if (!codes) {
        in.err << QStringLiteral("Неверный список кодов программ: %1").arg(in.value) << Qt::endl;
        return false;
    }
    // chosenAction has already required exactly one positional argument for this action, so the
    // list is not empty.
    const QString file = in.arguments.constFirst();
    if (!mayReplace(in, file, true))
        return false;
    ConsoleProgress progress(in.err);
    // With --all-questions every question is exported, not only those of the chosen programmes.
    return exportBankTo(in.ctx, file, ExportChoice::ofProgrammes(*codes, in.parser.isSet(kAllQuestions)),
                        progress);
}

bool setLevel(Invocation& in) {
    // AccessLevel::set returns false with no message on empty input, so this case is reported
    // here. The other wrong inputs are reported by set itself.
    if (AccessLevel::parse(in.value).input == AccessLevel::Input::Empty) {
        in.err << QStringLiteral("Не указан новый уровень доступа") << Qt::endl;
        return false;
    }
    // The bank is connected before the write is attempted.
    return ensureConnected(in.ctx, DbKind::Bank) && AccessLevel::set(in.ctx, in.value);
}

// The action's value and the given options of `options`, as the import and export commands read them.
QStringList commandArguments(Invocation& in, const QString& action,
                             const QList<QCommandLineOption>& options) {
    // Rebuilds an argument list such as "--import FILE --tema 12 --format gift". A repeated option
    // contributes every value, and an option that is not set adds nothing.
    QStringList args{QStringLiteral("--") + action, in.value};
    for (const QCommandLineOption& o : options)
        for (const QString& value : in.parser.values(o))
            args << QStringLiteral("--") + o.names().constFirst() << value;
    return args;
}

// The same import as the editor's "Внести в БД"; the bank is the one the command line has chosen.
bool importQuestions(Invocation& in) {
    // An exit status of 0 from the command counts as success.
    return runImportCommand(in.ctx,
                            commandArguments(in, QStringLiteral("import"), {kTema, kDoc, kFormat, kPlace}),
                            in.err) == 0;
}

// The questions of a pair or a topic written to a text file in the import format.
bool exportText(Invocation& in) {
    // The output is a plain text file, so the existence check is by path and not as a database.
    if (!mayReplace(in, in.value, false))
        return false;
    return runExportTextCommand(in.ctx, commandArguments(in, QStringLiteral("export-text"), {kTema, kDoc}),
                                in.err) == 0;
}

} // namespace

const QList<Action>& actions() {
    // Built once on first use. Entries follow Action's field order: name, value name, description,
    // positional arguments, options, font options, run and, for import and export-text, required
    // options.
    static const QList<Action> list = {
        {QStringLiteral("prepare-update"),
         QStringLiteral("FILE"),
         QStringLiteral("подготовить пакет обновления БД"),
         {},
         {},
         {},
         prepare},
        {QStringLiteral("receive-update"),
         QStringLiteral("FILE"),
         QStringLiteral("принять пакет обновления БД"),
         {},
         {kReport},
         {kReport.names().constFirst()},
         receive},
        {QStringLiteral("export"),
         QStringLiteral("FILE"),
         QStringLiteral("выгрузить всю БД"),
         {},
         {},
         {},
         exportAll},
        {QStringLiteral("export-programmes"),
         QStringLiteral("CODES"),
         QStringLiteral("выгрузить программы с кодами CODES (через запятую) в файл FILE"),
         {QStringLiteral("FILE")},
         {kAllQuestions},
         {},
         exportProgrammes},
        {QStringLiteral("set-level"),
         QStringLiteral("N"),
         QStringLiteral("установить уровень доступа к БД"),
         {},
         {},
         {},
         setLevel},
        {QStringLiteral("import"),
         QStringLiteral("FILE"),
         QStringLiteral("внести в БД тестовые задания из текстового файла в пару темы и документа"),
         {},
         {kFormat, kPlace},
         {},
         importQuestions,
         {kTema, kDoc}},
        {QStringLiteral("export-text"),
         QStringLiteral("FILE"),
         QStringLiteral(
             "выгрузить вопросы пары темы и документа (или всей темы) в текстовый файл формата импорта"),
         {},
         {kDoc},
         {},
         exportText,
         {kTema}},
    };
    return list;
}

} // namespace bankcraft::cli
