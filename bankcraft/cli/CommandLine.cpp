/*
 * Turns the program's arguments into one command-line action and runs it without any window. `run`
 * sets up the engine and registers the common options (bank, force, help) and every action's own
 * option, required options and other options on one QCommandLineParser. `chosenAction` then checks
 * that exactly one action is named, that no other action's option is present, that the required
 * options are given and that the positional count fits. After that, `run` builds a core or
 * offscreen GUI application and a context with console messages, applies --bank and hands an
 * Invocation to the action. `isCommandLine` lets the caller choose between this path and the
 * windows beforehand.
 */
#include "bankcraft/cli/CommandLine.h"

#include "bankcraft/cli/ConsoleMessages.h"

#include "AppContext.h"
#include "Engine.h"
#include "ProgramInfo.h"
#include "StartFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>

namespace bankcraft::cli {

namespace {

const QCommandLineOption kBank(QStringLiteral("bank"), QStringLiteral("БД тестовых заданий"),
                               QStringLiteral("CONNECTION"));
const QCommandLineOption kForce(QStringLiteral("force"), QStringLiteral("Переписать существующий файл"));
const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Справка"));

// Gives the name of a long option without its dashes or any "=value" part, so "--bank=x" yields
// "bank". An argument that does not start with "--", such as "-h" or a file name, yields no name
// and never matches.
QString optionName(const QString& argument) {
    if (!argument.startsWith(QLatin1String("--")))
        return {};
    return argument.mid(2).section(u'=', 0, 0);
}

// The options that belong to an action besides its own value: the required ones, then the others.
QList<QCommandLineOption> optionsOf(const Action& a) {
    return a.required + a.options;
}

// Renders an option for the usage text: "--tema CODE[:LEVEL]" for a valued option, or just
// "--all-questions" for a flag.
QString optionText(const QCommandLineOption& o) {
    return QStringLiteral("--") + o.names().constFirst() +
           (o.valueName().isEmpty() ? QString() : u' ' + o.valueName());
}

void addOptions(QCommandLineParser& parser) {
    // Lets options follow positional arguments, as in "--export-programmes 1,5 out FILE
    // --all-questions".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(kBank);
    parser.addOption(kForce);
    parser.addOption(kHelp);
    QStringList added;
    for (const Action& a : actions()) {
        // The action's name is itself a valued option; its value becomes Invocation::value.
        parser.addOption(QCommandLineOption(a.name, a.description, a.valueName));
        // Actions may share an option (--tema, --doc); the parser takes each name once.
        for (const QCommandLineOption& o : optionsOf(a))
            if (!added.contains(o.names().constFirst())) {
                added << o.names().constFirst();
                parser.addOption(o);
            }
    }
}

// Builds one line per action from its name, value name, positional arguments, bare required
// options and bracketed other options. The action's description follows on an indented line, and
// the common options come after all actions.
QString usage() {
    QString text = QStringLiteral("Использование: bankcraft ДЕЙСТВИЕ [--bank CONNECTION] [--force]\n"
                                  "Без действия открывается окно программы.\n\nДействия:\n");
    for (const Action& a : actions()) {
        QString line = QStringLiteral("  --") + a.name + u' ' + a.valueName;
        for (const QString& arg : a.arguments)
            line += u' ' + arg;
        for (const QCommandLineOption& o : a.required)
            line += u' ' + optionText(o);
        for (const QCommandLineOption& o : a.options)
            line += QStringLiteral(" [") + optionText(o) + u']';
        text += line + QStringLiteral("\n      ") + a.description + u'\n';
    }
    text += QStringLiteral(
        "\nПараметры:\n"
        "  --bank CONNECTION  БД тестовых заданий (по умолчанию Base/ZELV_BTZ.demo в рабочей папке;\n"
        "                     у установленной программы, запущенной из папки без Base, \u2014 в папке\n"
        "                     ~/ZELV или выбранная при первом запуске)\n"
        "  --force            переписать существующий файл\n");
    return text;
}

// The one action the arguments name, with nothing that belongs to another; an error text otherwise.
const Action* chosenAction(const QCommandLineParser& parser, QString* error) {
    const Action* chosen = nullptr;
    // Any second action that is set is an error naming both actions.
    for (const Action& a : actions()) {
        if (!parser.isSet(a.name))
            continue;
        if (chosen) {
            *error = QStringLiteral("Укажите одно действие: --%1 или --%2").arg(chosen->name, a.name);
            return nullptr;
        }
        chosen = &a;
    }
    if (!chosen) {
        *error = QStringLiteral("Не указано действие");
        return nullptr;
    }
    // An option of another action is refused unless the chosen action has one with the same names.
    // So --doc passes with import and export-text, which both list it, while --report with import
    // is refused. The common options belong to no action and never trip this check.
    const QList<QCommandLineOption> own = optionsOf(*chosen);
    for (const Action& a : actions())
        for (const QCommandLineOption& o : optionsOf(a))
            if (&a != chosen && parser.isSet(o.names().constFirst()) &&
                !std::any_of(own.cbegin(), own.cend(),
                             [&](const QCommandLineOption& mine) { return mine.names() == o.names(); })) {
                *error = QStringLiteral("Параметр --%1 не относится к действию --%2")
                             .arg(o.names().constFirst(), chosen->name);
                return nullptr;
            }
    for (const QCommandLineOption& o : chosen->required)
        if (!parser.isSet(o.names().constFirst())) {
            *error = QStringLiteral("Не указан параметр --%1").arg(o.names().constFirst());
            return nullptr;
        }
    // The count must match exactly. For example, export-programmes needs one FILE and every other
    // action needs none, and the error lists the value name followed by the expected arguments.
    if (parser.positionalArguments().size() != chosen->arguments.size()) {
        *error = QStringLiteral("Действие --%1 ожидает: %2")
                     .arg(chosen->name, (QStringList{chosen->valueName} + chosen->arguments).join(u' '));
        return nullptr;
    }
    return chosen;
}

// The platform variable is set before the QGuiApplication is constructed, because the platform is
// chosen during construction.
std::unique_ptr<QCoreApplication> application(int& argc, char* argv[], bool fonts) {
    if (!fonts)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Laying a report out needs fonts, which the offscreen platform provides without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

QString help() {
    return usage();
}

bool isCommandLine(const QStringList& arguments) {
    // Collects every name a command-line run can use. Unknown options such as "--foo" are not in
    // this list, so they leave the windows to start.
    QStringList names = kBank.names() + kForce.names() + kHelp.names();
    for (const Action& a : actions()) {
        names << a.name;
        for (const QCommandLineOption& o : optionsOf(a))
            names << o.names();
    }
    // argv[0] is the program itself and is skipped.
    for (const QString& arg : arguments.mid(1))
        if (names.contains(optionName(arg)))
            return true;
    return false;
}

int run(int& argc, char* argv[]) {
    // The same engine set-up as the windows: two runs, or a run beside an open program, can read one
    // local bank at the same time.
    db::configureEngine();
    // argv[0] stays in the list because QCommandLineParser::parse treats the first entry as the
    // program name.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    addOptions(parser);
    QTextStream err(stderr);
    // A parse failure, such as a missing option value, prints the parser's text and the usage and
    // exits with 1.
    if (!parser.parse(arguments)) {
        err << parser.errorText() << Qt::endl << usage();
        return 1;
    }
    // Help is checked before any action, so "--help" alone exits with 0.
    if (parser.isSet(kHelp)) {
        QTextStream(stdout) << usage();
        return 0;
    }
    QString error;
    const Action* action = chosenAction(parser, &error);
    if (!action) {
        err << error << Qt::endl << usage();
        return 1;
    }
    // Fonts are needed only when one of the action's font options is given, such as --report for
    // receive-update.
    const bool fonts = std::any_of(action->fontOptions.cbegin(), action->fontOptions.cend(),
                                   [&](const QString& o) { return parser.isSet(o); });
    // The application is built only after parsing, because its kind depends on the options. It
    // must exist before the context, which reads applicationFilePath.
    const std::unique_ptr<QCoreApplication> app = application(argc, argv, fonts);

    // The answer starts as "no"; actions switch it on through setAnswer once replacing or
    // reporting is allowed.
    ConsoleMessages messages(err, false);
    const std::unique_ptr<AppContext> context = startfolder::makeContext(
        ProgramKind::Bankcraft, &messages, programinfo::iniFileFor(QCoreApplication::applicationFilePath()));
    AppContext& ctx = *context;
    // --bank overrides the database name the context chose.
    if (parser.isSet(kBank))
        ctx.DB_BTZ().setDatabaseName(parser.value(kBank));
    Invocation invocation{
        ctx, parser,  parser.value(action->name), parser.positionalArguments(), parser.isSet(kForce),
        err, messages};
    const bool done = action->run(invocation);
    // The bank is closed whatever the action returned.
    ctx.DB_BTZ().close();
    return done ? 0 : 1;
}

} // namespace bankcraft::cli
