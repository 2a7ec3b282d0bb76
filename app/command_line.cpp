#include "app/command_line.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

const QString kProgram = QStringLiteral("lengthmeasure");

// Qt's own options as QGuiApplication and QApplication read them from argv, with whether each
// takes a value. Accepted here so that they keep working, left out of the help.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"display", true},         {"geometry", true},
    {"style", true},           {"stylesheet", true},
    {"qmljsdebugger", true},   {"reverse", false},
    {"widgetcount", false},
};

QString usageLine() {
    return QStringLiteral("Usage: %1 [options] [FILE]").arg(kProgram);
}

}  // namespace

QString programVersion() {
    return QStringLiteral(LM_VERSION);
}

CommandLine parseCommandLine(const QStringList& arguments, const QString& workingDirectory) {
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform); -h and -v still work as before.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Length Measurements: measure lengths on pictures by clicking on them."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption& q : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(q.name));
        if (q.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A JPEG picture to load once the windows are up, as File > Load "
                       "Picture loads a chosen one; relative to the current folder."),
        QStringLiteral("[FILE]"));

    // Qt's help text names the executable from the application object, which does not exist yet.
    const auto helpText = [&] {
        const QString text = parser.helpText();
        return usageLine() + text.mid(text.indexOf(u'\n')) +
               QStringLiteral(
                   "\nA picture file dropped on any of the windows is loaded the same "
                   "way.\nQt's own options, such as -platform and -style, are "
                   "accepted too.\n");
    };
    const auto usageError = [&](const QString& reason) {
        return CommandLine{CommandLine::Action::UsageError,
                           {},
                           {},
                           kProgram + QStringLiteral(": ") + reason + u'\n' + helpText()};
    };

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help))
        return CommandLine{CommandLine::Action::Help, {}, {}, helpText()};
    if (parser.isSet(version))
        return CommandLine{
            CommandLine::Action::Version, {}, {}, kProgram + u' ' + programVersion() + u'\n'};
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return usageError(QStringLiteral("only one FILE can be opened, not %1.").arg(files.size()));

    CommandLine run;
    if (!files.isEmpty() && !files.constFirst().isEmpty())
        run.file = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(files.constFirst()));
    run.qtArguments << (arguments.isEmpty() ? kProgram : arguments.constFirst());
    for (const QtOption& q : kQtOptions) {
        const QString name = QString::fromLatin1(q.name);
        if (!parser.isSet(name))
            continue;
        if (!q.takesValue) {
            run.qtArguments << u'-' + name;
            continue;
        }
        for (const QString& value : parser.values(name))
            run.qtArguments << u'-' + name << value;
    }
    return run;
}
