/*
 * Runs the two command-line entry points: importing a question text into a bank and exporting one
 * back to a file. Each goes through runBankCommand, which puts a message service that writes to
 * the error stream in place, turns a CommandError or db::Error into a printed message and exit
 * code 1, and closes the bank. Inside, the options are read and checked first (readOptions,
 * parseKeyArg, formatOf, placeOf). The bank is connected only after that, and resolveKey and
 * resolvePair then turn codes with optional levels into exact rows, refusing ambiguous codes and
 * unlinked pairs.
 */
#include "bankcraft/core/ImportCommand.h"

#include "bankcraft/core/ImportText.h"
#include "bankcraft/core/QuestionImport.h"
#include "bankcraft/core/QuestionTextExport.h"
#include "bankcraft/core/StreamMessages.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "DbError.h"
#include "Statement.h"

#include <QFile>
#include <QMap>
#include <functional>
#include <optional>

namespace bankcraft {

namespace {

// Printed under the message of a usage error of the import; kExportUsage plays the same part for
// the export.
const QString kUsage = QStringLiteral("Использование: bankcraft --import ФАЙЛ --tema КОД[:УРОВЕНЬ] "
                                      "--doc КОД[:УРОВЕНЬ] [--format zelv|gift|aiken] [--place Р|Г|П] "
                                      "[--bank ПОДКЛЮЧЕНИЕ]");
const QString kExportUsage =
    QStringLiteral("Использование: bankcraft --export-text ФАЙЛ --tema КОД[:УРОВЕНЬ] "
                   "[--doc КОД[:УРОВЕНЬ]] [--bank ПОДКЛЮЧЕНИЕ]");
// Option names as readOptions matches them, both in the "--name value" and the "--name=value"
// form.
const QString kImport = QStringLiteral("--import");
const QString kExportText = QStringLiteral("--export-text");
const QString kFormat = QStringLiteral("--format");
const QString kPlace = QStringLiteral("--place");
const QString kTema = QStringLiteral("--tema");
const QString kDoc = QStringLiteral("--doc");
const QString kBank = QStringLiteral("--bank");

// A failure of the command: its Russian text, and whether the way to call it is worth repeating.
struct CommandError {
    QString text;
    // Set only through usageError; errors built directly with braces leave it false, so no usage
    // line follows them.
    bool usage = false;
};

// Thrown for a wrong call, so that runBankCommand appends the command's usage text to the message.
CommandError usageError(const QString& text) {
    return {text, true};
}

// The options by name; each may be given once, as "--name value" or "--name=value".
QMap<QString, QString> readOptions(const QStringList& args, const QStringList& known,
                                   const QStringList& required) {
    QMap<QString, QString> options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // An argument counts as "--name=value" only when it starts with "--" and has "=" after its
        // first character: "--tema=5:2" gives name "--tema" and value "5:2", while "--tema 5:2"
        // takes the next argument as the value.
        const qsizetype eq = arg.indexOf(u'=');
        const bool inlineValue = arg.startsWith(QLatin1String("--")) && eq > 0;
        const QString name = inlineValue ? arg.left(eq) : arg;
        // Stray positional arguments land here too, because the whole argument is then taken as a
        // name.
        if (!known.contains(name))
            throw usageError(QStringLiteral("Неизвестный параметр: %1").arg(arg));
        // A name given as the last argument has no value to take.
        if (!inlineValue && i + 1 >= args.size())
            throw usageError(QStringLiteral("Не указано значение параметра %1").arg(name));
        // The pre-increment consumes the value, so the value is never read as a name even when it
        // looks like one.
        const QString value = inlineValue ? arg.mid(eq + 1) : args.at(++i);
        // A second occurrence is refused even when it repeats the same value.
        if (options.contains(name))
            throw usageError(QStringLiteral("Параметр %1 указан дважды").arg(name));
        options.insert(name, value);
    }
    // Required names are checked only after every argument is read, so an unknown or repeated
    // option is reported before a missing one.
    for (const QString& name : required)
        if (!options.contains(name))
            throw usageError(QStringLiteral("Не указан параметр %1").arg(name));
    return options;
}

// A topic or a document as the command line names it: its code and, where given, its level.
struct KeyArg {
    int code = 0;
    std::optional<int> level;
};

struct KeyKind {
    QString option;     // "--tema"
    QString table;      // TEMA
    QString codeColumn; // TemaCode
    QString levelColumn;
    QString one;      // "тема" in "Тема с кодом ..."
    QString many;     // "тем" in "... несколько тем"
    QString notFound; // "не найдена"
};

const KeyKind kTemaKind{kTema,
                        QStringLiteral("TEMA"),
                        QStringLiteral("TemaCode"),
                        QStringLiteral("TemaLevel"),
                        QStringLiteral("Тема"),
                        QStringLiteral("тем"),
                        QStringLiteral("не найдена")};
const KeyKind kDocKind{kDoc,
                       QStringLiteral("DOC"),
                       QStringLiteral("DocCode"),
                       QStringLiteral("DocLevel"),
                       QStringLiteral("Документ"),
                       QStringLiteral("документов"),
                       QStringLiteral("не найден")};

std::optional<int> integer(const QString& s) {
    bool ok = false;
    // Trimming accepts " 5 "; an empty or non-numeric string fails toInt and gives nothing.
    const int v = s.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

KeyArg parseKeyArg(const KeyKind& kind, const QString& value) {
    // "12" gives code 12 and no level, and "12:3" gives level 3. "12:" fails because its empty
    // level does not parse, and "12:3:4" fails because it has three parts.
    const QStringList parts = value.split(u':');
    const auto code = integer(parts.value(0));
    const auto level = parts.size() == 2 ? integer(parts.at(1)) : std::nullopt;
    if (!code || parts.size() > 2 || (parts.size() == 2 && !level))
        throw usageError(QStringLiteral("Неверное значение параметра %1: %2").arg(kind.option, value));
    return {*code, level};
}

QString describe(const KeyKind& kind, const KeyArg& arg) {
    // For example, "Тема с кодом 5 и уровнем 2", or without the level part when none was given.
    QString s = kind.one + QStringLiteral(" с кодом ") + QString::number(arg.code);
    if (arg.level)
        s += QStringLiteral(" и уровнем ") + QString::number(*arg.level);
    return s;
}

// The one row that the argument names: with a level, that row; without, the only row of the code.
std::pair<int, int> resolveKey(db::Transaction& tr, const KeyKind& kind, const KeyArg& arg) {
    // Table and column names come only from the KeyKind constants; the code and level are bound as
    // parameters.
    QString sql = QStringLiteral("select %1, %2 from %3 where %1 = :Code")
                      .arg(kind.codeColumn, kind.levelColumn, kind.table);
    QVariantMap params{{QStringLiteral("Code"), arg.code}};
    if (arg.level) {
        sql += QStringLiteral(" and %1 = :Level").arg(kind.levelColumn);
        params.insert(QStringLiteral("Level"), *arg.level);
    }
    // Ordered by level, so that the levels listed in the ambiguity message come out ascending.
    const db::Rows rows = db::query(tr, sql + QStringLiteral(" order by %1").arg(kind.levelColumn), params);
    if (rows.isEmpty())
        throw CommandError{describe(kind, arg) + u' ' + kind.notFound};
    // Only a code given without a level can match several rows here: with code 5 at levels 1 and
    // 2, the message lists "1, 2" and asks for "--tema 5:УРОВЕНЬ".
    if (rows.size() > 1) {
        QStringList levels;
        for (const db::Row& r : rows)
            levels << QString::number(r.integer(kind.levelColumn));
        throw CommandError{
            QStringLiteral("Кодом %1 обозначено несколько %2 (уровни %3); укажите уровень: %4 %1:УРОВЕНЬ")
                .arg(QString::number(arg.code), kind.many, levels.join(QStringLiteral(", ")), kind.option)};
    }
    return {rows.first().integer(kind.codeColumn), rows.first().integer(kind.levelColumn)};
}

// The topic is resolved before the document, so a missing topic is reported even when the document
// is missing too. The link is then checked with the exact codes and levels found, and curLevel
// passes unchanged into the target.
ImportTarget resolvePair(db::Transaction& tr, const KeyArg& tema, const KeyArg& doc, int curLevel) {
    const auto [temaCode, temaLevel] = resolveKey(tr, kTemaKind, tema);
    const auto [docCode, docLevel] = resolveKey(tr, kDocKind, doc);
    const QVariant linked =
        db::scalar(tr,
                   QStringLiteral("select count(*) from TemaDoc where TemaCode= :TemaCode and "
                                  "TemaLevel= :TemaLevel and DocCode= :DocCode and DocLevel= :DocLevel"),
                   {{QStringLiteral("TemaCode"), temaCode},
                    {QStringLiteral("TemaLevel"), temaLevel},
                    {QStringLiteral("DocCode"), docCode},
                    {QStringLiteral("DocLevel"), docLevel}});
    if (linked.toInt() == 0)
        throw CommandError{
            QStringLiteral("Документ с кодом %1 (уровень %2) не связан с темой с кодом %3 (уровень %4)")
                .arg(docCode)
                .arg(docLevel)
                .arg(temaCode)
                .arg(temaLevel)};
    return {temaCode, temaLevel, docCode, docLevel, curLevel};
}

ImportFormat formatOf(const QMap<QString, QString>& options, const QString& text) {
    if (!options.contains(kFormat))
        return recogniseImportFormat(text);
    // Compared in lower case, so "GIFT" and "gift" both match. The own format is named "zelv"; the
    // others use their panel name in lower case.
    const QString name = options.value(kFormat).toLower();
    for (const ImportFormat f : {ImportFormat::Own, ImportFormat::Gift, ImportFormat::Aiken})
        if (name == (f == ImportFormat::Own ? QStringLiteral("zelv") : importFormatName(f).toLower()))
            return f;
    throw usageError(QStringLiteral("Неверное значение параметра %1: %2 (zelv, gift или aiken)")
                         .arg(kFormat, options.value(kFormat)));
}

// "2|1|4": the section, chapter and paragraph of GIFT and Aiken questions.
QuestionPlace placeOf(const QMap<QString, QString>& options) {
    // Without --place, the default QuestionPlace gives 1|1|1.
    if (!options.contains(kPlace))
        return {};
    const std::optional<QuestionPlace> place = parseQuestionPlace(options.value(kPlace));
    if (!place)
        throw usageError(
            QStringLiteral("Неверное значение параметра %1: %2").arg(kPlace, options.value(kPlace)));
    return *place;
}

QString readText(const QString& file) {
    QFile f(file);
    // An unreadable file is a plain refusal without the usage text; a file that opens is decoded
    // by decodeImportFile.
    if (!f.open(QIODevice::ReadOnly))
        throw CommandError{QStringLiteral("Не удалось открыть файл \"%1\"").arg(file)};
    return decodeImportFile(f.readAll());
}

// Puts the command's message service in place for as long as the command runs.
class MessagesSwap {
  public:
    // Keeps the previous service so that the destructor restores it, even when an exception leaves
    // the command; copying is disabled so the restore happens exactly once.
    MessagesSwap(AppContext& ctx, MessageService& messages) : m_ctx(ctx), m_saved(&ctx.messages()) {
        ctx.setMessages(&messages);
    }
    ~MessagesSwap() { m_ctx.setMessages(m_saved); }
    MessagesSwap(const MessagesSwap&) = delete;
    MessagesSwap& operator=(const MessagesSwap&) = delete;

  private:
    AppContext& m_ctx;
    MessageService* m_saved;
};

// Runs a command on the bank with its messages on `err`: the body's exit code, or 1 after a refusal
// (with the command's usage when the call itself was wrong) or a database failure. The bank is closed
// at the end.
int runBankCommand(AppContext& ctx, QTextStream& err, const QString& usage,
                   const std::function<int(StreamMessages& out, db::Connection& bank)>& body) {
    StreamMessages out(err);
    // Declared after `out`, so the swap is undone before `out` is destroyed and the context never
    // points to a dead service.
    MessagesSwap swap(ctx, out);
    db::Connection& bank = ctx.DB_BTZ();
    // Starts at 1, so either caught exception yields exit code 1.
    int code = 1;
    try {
        code = body(out, bank);
    } catch (const CommandError& e) {
        out.print(QString(), e.usage ? e.text + QStringLiteral("\r\n") + usage : e.text);
    } catch (const db::Error& e) {
        out.print(QStringLiteral("Ошибка"),
                  QStringLiteral("Ошибка базы данных") + QStringLiteral("\r\n") + e.message());
    }
    // Reached after the body and after either catch, so the bank is closed whether the command
    // succeeded or was refused.
    bank.close();
    return code;
}

} // namespace

int runImportCommand(AppContext& ctx, const QStringList& args, QTextStream& err) {
    // Options, the file, its format and the place are all checked before the bank is connected, so
    // a wrong call or an unreadable file fails without opening the bank.
    return runBankCommand(ctx, err, kUsage, [&](StreamMessages& out, db::Connection& bank) {
        const QMap<QString, QString> options =
            readOptions(args, {kImport, kTema, kDoc, kFormat, kPlace, kBank}, {kImport, kTema, kDoc});
        const KeyArg tema = parseKeyArg(kTemaKind, options.value(kTema));
        const KeyArg doc = parseKeyArg(kDocKind, options.value(kDoc));
        const QString text = readText(options.value(kImport));
        const ImportFormat format = formatOf(options, text);
        const QuestionPlace place = placeOf(options);
        // Must come before ConnectDB, which opens whatever database name the connection then
        // holds.
        if (options.contains(kBank))
            bank.setDatabaseName(options.value(kBank));
        if (!ConnectDB(ctx, DbKind::Bank))
            return 1;
        db::Transaction& tr = bank.defaultTransaction();
        const ImportTarget target = resolvePair(tr, tema, doc, ctx.CurLevel);
        // Commits the lookup of the pair before the import itself runs.
        tr.commit();
        // The recognised format is announced only when it was guessed rather than named, and only
        // for GIFT or Aiken.
        if (format != ImportFormat::Own && !options.contains(kFormat))
            err << QStringLiteral("Текст распознан как %1").arg(importFormatName(format)) << Qt::endl;
        const ImportOutcome outcome = importQuestionText(bank, target, text, format, place);
        out.print(outcome.caption, outcome.fullText());
        return outcome.ok() ? 0 : 1;
    });
}

// Same flow as the import, with --doc optional: with it the scope is the pair, and without it the
// whole topic.
int runExportTextCommand(AppContext& ctx, const QStringList& args, QTextStream& err) {
    return runBankCommand(ctx, err, kExportUsage, [&](StreamMessages& out, db::Connection& bank) {
        const QMap<QString, QString> options =
            readOptions(args, {kExportText, kTema, kDoc, kBank}, {kExportText, kTema});
        const KeyArg tema = parseKeyArg(kTemaKind, options.value(kTema));
        const std::optional<KeyArg> doc =
            options.contains(kDoc) ? std::optional<KeyArg>(parseKeyArg(kDocKind, options.value(kDoc)))
                                   : std::nullopt;
        if (options.contains(kBank))
            bank.setDatabaseName(options.value(kBank));
        if (!ConnectDB(ctx, DbKind::Bank))
            return 1;
        // A transaction of its own covers resolving the key and reading the questions; it is
        // committed before any file is written.
        db::Transaction tr(bank);
        TextExportScope scope;
        if (doc) {
            const ImportTarget pair = resolvePair(tr, tema, *doc, ctx.CurLevel);
            scope = {TextExportScope::Kind::Pair, pair.temaCode, pair.temaLevel, pair.docCode, pair.docLevel};
        } else {
            const auto [code, level] = resolveKey(tr, kTemaKind, tema);
            scope = {TextExportScope::Kind::Topic, code, level, 0, 0};
        }
        const TextExport text = exportQuestionText(tr, scope);
        tr.commit();
        // Questions that cannot be written in the format stop the command before the file is
        // touched, so nothing is written.
        if (!text.problems.isEmpty())
            throw CommandError{problemsText(text.problems)};
        const QString file = options.value(kExportText);
        QString error;
        if (!writeTextFile(file, text.text, &error))
            throw CommandError{error};
        out.print(QString(),
                  QStringLiteral("В файл %1 выгружено вопросов: %2").arg(file).arg(text.questions));
        return 0;
    });
}

} // namespace bankcraft
