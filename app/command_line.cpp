/*
 * Turns the argument list into a CommandLine value and leaves printing, exit and start-up to the
 * caller. parseCommandLine looks first at the word after the program's name: measure-all sends the
 * rest to parseMeasureAll, which has its own parser and options; otherwise the list is read as
 * window options with one optional FILE. Both return a bad argument as a UsageError whose text
 * holds the reason and the help, and the first check that fails decides it. The table of Qt's
 * options serves twice, to register them with the parser and to rebuild them for the application
 * object.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cmath>

#include "platform/program_version.h"

namespace {

const QString kProgram = QStringLiteral("lengthmeasure");

// More workers than this would be a typing error rather than a machine.
constexpr int kMaxJobs = 1024;

// Qt's own options as QGuiApplication and QApplication read them from argv, with whether each
// takes a value. Accepted here so that they keep working, left out of the help.
struct QtOption {
    const char* name;
    bool takesValue;
};
// An entry must state correctly whether a value follows: with -platform entered as a plain switch,
// the xcb of "-platform xcb" would be left over as a FILE.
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

QString measureAllUsageLine() {
    return QStringLiteral("Usage: %1 measure-all [options] FILE...").arg(kProgram);
}

// Works on the spelling alone: with /w as the working directory, out/../a.csv becomes /w/a.csv,
// and a path that is already absolute is only tidied. An empty name would come back as the
// directory itself, so callers refuse empty names first.
QString absoluteIn(const QString& workingDirectory, const QString& file) {
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(file));
}

// A number as the shell gives it: "." as decimal separator whatever the locale.
std::optional<double> plainNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Expects the arguments after the word measure-all, without the program's name. The order of the
// checks matters: help is answered before the values are looked at, and the calibration is settled
// before the limits in millimetres that need one.
CommandLine parseMeasureAll(const QStringList& arguments, const QString& workingDirectory) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measure All on every FILE without a window or a display: every object of each picture "
        "found and measured as the image window's Measure All does, all of them recorded. The "
        "files are measured in parallel, within the memory available; a progress line per file "
        "goes to stderr, and a file that cannot be measured is reported with its reason while "
        "the others go on."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption preset(
        QStringLiteral("preset"),
        QStringLiteral("Sizes in mm from the preset NAME of scanner.txt (in the current folder)."),
        QStringLiteral("NAME"));
    const QCommandLineOption pxPerMm(
        QStringLiteral("px-per-mm"),
        QStringLiteral("Sizes in mm at N pixels of the full-size picture per millimetre."),
        QStringLiteral("N"));
    const QCommandLineOption ruler(
        QStringLiteral("ruler"),
        QStringLiteral("Sizes in mm from the millimetre ruler found on each picture."));
    const QCommandLineOption resolution(
        QStringLiteral("resolution"),
        QStringLiteral("Sizes in mm from the resolution each JPEG states (its dpi)."));
    const QCommandLineOption minMm(
        QStringLiteral("min-mm"),
        QStringLiteral("Leave out objects shorter than A mm (needs a calibration)."),
        QStringLiteral("A"));
    const QCommandLineOption maxMm(
        QStringLiteral("max-mm"),
        QStringLiteral("Leave out objects longer than B mm (needs a calibration)."),
        QStringLiteral("B"));
    const QCommandLineOption objects(
        QStringLiteral("objects"),
        QStringLiteral("Write the objects table (CSV) to OUT.csv. Without --objects and "
                       "--ecotaxa it goes to stdout."),
        QStringLiteral("OUT.csv"));
    const QCommandLineOption ecotaxa(
        QStringLiteral("ecotaxa"),
        QStringLiteral("Write the EcoTaxa archive (ZIP of vignettes and tables) to OUT.zip."),
        QStringLiteral("OUT.zip"));
    const QCommandLineOption jobs(
        QStringLiteral("jobs"),
        QStringLiteral("Measure N files at once (default: one per core), never more than the "
                       "memory available holds."),
        QStringLiteral("N"));
    for (const QCommandLineOption* option :
         {&help, &preset, &pxPerMm, &ruler, &resolution, &minMm, &maxMm, &objects, &ecotaxa, &jobs})
        parser.addOption(*option);
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("The JPEG pictures to measure, relative to the current folder; their "
                       "rows are written in this order."),
        QStringLiteral("FILE..."));

    // Qt's text starts with a usage line of its own making; cutting at the first line break and
    // putting the program's line in front replaces just that line.
    const auto helpText = [&] {
        const QString text = parser.helpText();
        return measureAllUsageLine() + text.mid(text.indexOf(u'\n')) +
               QStringLiteral(
                   "\nExit status: 0 when every FILE was measured and every output written,\n1 "
                   "when some were not, 2 for a usage error.\n");
    };
    const auto usageError = [&](const QString& reason) {
        CommandLine error;
        error.action = CommandLine::Action::UsageError;
        error.text = kProgram + QStringLiteral(" measure-all: ") + reason + u'\n' + helpText();
        return error;
    };

    // parse() takes the first entry for the program's name and skips it, so without this the first
    // option or FILE would be lost.
    QStringList withName = arguments;
    withName.prepend(kProgram);
    // parse() only reports failure, whereas process() would print and end the program by itself.
    // An unknown option fails here, so --help next to a misspelt option still ends as a usage
    // error.
    if (!parser.parse(withName))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        CommandLine answer;
        answer.action = CommandLine::Action::Help;
        answer.text = helpText();
        return answer;
    }

    MeasureAllOptions options;
    options.workingDirectory = workingDirectory;
    // Counts how often a calibration is given, not just how many kinds: --preset A --preset B
    // makes 2 and is refused, as is --ruler with --px-per-mm 20. A switch such as --ruler has no
    // values, so max() lifts its count from 0 to 1.
    int calibrations = 0;
    for (const QCommandLineOption* option : {&preset, &pxPerMm, &ruler, &resolution}) {
        if (parser.isSet(*option))
            calibrations += std::max(1, int(parser.values(*option).size()));
    }
    if (calibrations > 1)
        return usageError(QStringLiteral(
            "give one calibration at most: --preset, --px-per-mm, --ruler or --resolution."));
    if (parser.isSet(preset)) {
        options.calibration = MeasureAllOptions::Calibration::Preset;
        options.preset = parser.value(preset);
    } else if (parser.isSet(pxPerMm)) {
        const std::optional<double> n = plainNumber(parser.value(pxPerMm));
        if (!n || !(*n > 0))
            return usageError(QStringLiteral("--px-per-mm takes a number above 0, not \"%1\".")
                                  .arg(parser.value(pxPerMm)));
        options.calibration = MeasureAllOptions::Calibration::PxPerMm;
        options.pxPerMm = *n;
    } else if (parser.isSet(ruler)) {
        options.calibration = MeasureAllOptions::Calibration::Ruler;
    } else if (parser.isSet(resolution)) {
        options.calibration = MeasureAllOptions::Calibration::Resolution;
    }

    for (const auto& [option, target] :
         {std::pair{&minMm, &options.minMm}, std::pair{&maxMm, &options.maxMm}}) {
        if (!parser.isSet(*option))
            continue;
        const QString name = QStringLiteral("--") + option->names().constFirst();
        if (parser.values(*option).size() > 1)
            return usageError(name + QStringLiteral(" is given more than once."));
        const std::optional<double> mm = plainNumber(parser.value(*option));
        if (!mm || *mm < 0)
            return usageError(name + QStringLiteral(" takes a number of 0 or more, not \"%1\".")
                                         .arg(parser.value(*option)));
        // Relies on the calibration chosen above: without one the sizes stay in pixels, and a
        // limit in millimetres would have nothing to be compared with.
        if (options.calibration == MeasureAllOptions::Calibration::None)
            return usageError(name + QStringLiteral(" needs a calibration: --preset, "
                                                    "--px-per-mm, --ruler or --resolution."));
        *target = mm;
    }
    if (options.minMm && options.maxMm && *options.minMm > *options.maxMm)
        return usageError(QStringLiteral("--min-mm is larger than --max-mm."));

    for (const auto& [option, target] :
         {std::pair{&objects, &options.objectsPath}, std::pair{&ecotaxa, &options.ecotaxaPath}}) {
        if (!parser.isSet(*option))
            continue;
        const QString name = QStringLiteral("--") + option->names().constFirst();
        if (parser.values(*option).size() > 1)
            return usageError(name + QStringLiteral(" is given more than once."));
        // An empty name has to stop here: absoluteIn would turn it into the working directory, and
        // an empty path in the options means that the output is not wanted.
        if (parser.value(*option).isEmpty())
            return usageError(name + QStringLiteral(" needs a file name."));
        *target = absoluteIn(workingDirectory, parser.value(*option));
    }
    // Both paths are absolute and tidied by now, so out.zip and ./out.zip count as the same file.
    // The first test is needed because two outputs not asked for are both empty and would compare
    // equal.
    if (!options.objectsPath.isEmpty() && options.objectsPath == options.ecotaxaPath)
        return usageError(QStringLiteral("--objects and --ecotaxa name the same file."));

    // Without --jobs the field keeps its 0, which runMeasureAll replaces by the default number.
    // The upper bound lets 1024 through and refuses 1025; text that is no whole number, such as
    // 2.5, fails in toInt.
    if (parser.isSet(jobs)) {
        bool ok = false;
        const int n = parser.value(jobs).toInt(&ok);
        if (!ok || n < 1 || n > kMaxJobs)
            return usageError(
                QStringLiteral("--jobs takes a whole number from 1 to %1, not \"%2\".")
                    .arg(kMaxJobs)
                    .arg(parser.value(jobs)));
        options.jobs = n;
    }

    options.files = parser.positionalArguments();
    if (options.files.isEmpty())
        return usageError(QStringLiteral(
            "no FILE to measure (a picture named measure-all opens as ./measure-all)."));
    // Holds the picture names seen so far, without folder and last suffix: a/x.jpg and b/x.jpeg
    // both give x and clash, while scan.1.jpg and scan.2.jpg give scan.1 and scan.2 and do not. A
    // clash matters only when an archive is asked for; a CSV alone accepts it.
    QSet<QString> stems;
    for (const QString& file : std::as_const(options.files)) {
        if (file.isEmpty())
            return usageError(QStringLiteral("a FILE is empty."));
        // Grows in step with the files: entry i of both lists is the same picture, which
        // runMeasureAll uses to report a path by the name it was given.
        options.paths << absoluteIn(workingDirectory, file);
        // EcoTaxa names every object after its picture.
        const QString stem = QFileInfo(file).completeBaseName();
        if (!options.ecotaxaPath.isEmpty() && stems.contains(stem))
            return usageError(QStringLiteral("two FILEs are named \"%1\": the objects of an "
                                             "EcoTaxa archive are named after their picture.")
                                  .arg(stem));
        stems.insert(stem);
    }

    CommandLine run;
    run.action = CommandLine::Action::MeasureAll;
    run.measureAll = options;
    return run;
}

}  // namespace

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
                   "accepted too.\n\nlengthmeasure measure-all [options] FILE... measures "
                   "files without a window:\nsee lengthmeasure measure-all --help.\n");
    };
    const auto usageError = [&](const QString& reason) {
        // The values follow the order of the struct's fields: action, file, qtArguments, text,
        // measureAll.
        return CommandLine{CommandLine::Action::UsageError,
                           {},
                           {},
                           kProgram + QStringLiteral(": ") + reason + u'\n' + helpText(),
                           {}};
    };

    // Only the word right after the program's name counts. In "-style fusion measure-all x.jpg"
    // the command is not seen, and the two words left over end as more than one FILE. The call
    // drops the program's name and the command word.
    if (arguments.size() > 1 && arguments[1] == QLatin1String(kMeasureAllCommand))
        return parseMeasureAll(arguments.mid(2), workingDirectory);
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Help and version are answered before the FILEs are counted, so --help a.jpg b.jpg still
    // shows the help.
    if (parser.isSet(help))
        return CommandLine{CommandLine::Action::Help, {}, {}, helpText(), {}};
    if (parser.isSet(version))
        return CommandLine{
            CommandLine::Action::Version, {}, {}, kProgram + u' ' + programVersion() + u'\n', {}};
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return usageError(QStringLiteral("only one FILE can be opened, not %1.").arg(files.size()));

    CommandLine run;
    // An empty FILE counts as none: the windows start without a picture.
    if (!files.isEmpty() && !files.constFirst().isEmpty())
        run.file = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(files.constFirst()));
    run.qtArguments << (arguments.isEmpty() ? kProgram : arguments.constFirst());
    // Writes Qt's options again in the one form "-name value", whatever form was typed:
    // --style=fusion becomes the two entries -style and fusion. They come out in the table's
    // order, and a repeated option keeps each of its values.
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
