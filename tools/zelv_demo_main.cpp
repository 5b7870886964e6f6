// zelv-demo DIR: writes the demo question bank, personnel and protocol databases and the sample
// library into DIR (Base/*.demo and LIB/), so that the three programs can be tried at once.
#include "DemoWriter.h"
#include "Engine.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // The demo files are made through the engine the programs use, in the user's own lock folder.
    db::configureEngine();
    // Pictures are drawn with fonts when there are some; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelv-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Создает демонстрационные базы данных и библиотеку."));
    parser.addHelpOption();
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Заменить существующие файлы."));
    parser.addOption(force);
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("Папка, в которой создаются Base и LIB."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1) {
        err << parser.helpText();
        return 2;
    }
    try {
        const demo::DemoSummary summary = demo::writeDemo(args.first(), parser.isSet(force));
        out << demo::formatSummary(summary, args.first());
        return 0;
    } catch (const demo::DemoError& e) {
        err << e.message() << '\n';
        return 1;
    }
}
