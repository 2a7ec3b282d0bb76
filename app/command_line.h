#pragma once
// The program's command line, `lengthmeasure [options] [FILE]`, read before any window system is
// touched, so that --help and --version answer also where there is no X server. Qt's own options
// (-platform, -style, -display and the like) pass through to the application object.
// `lengthmeasure measure-all [options] FILE...` (measure-all as the first argument) measures files
// without any window; a file named measure-all opens as ./measure-all or after "--".

#include <QString>
#include <QStringList>
#include <optional>

// What `lengthmeasure measure-all` is asked to do.
struct MeasureAllOptions {
    // Where the millimetres come from: nothing (sizes in pixels only), a preset of scanner.txt
    // in the working directory, a number, the ruler found on each picture, or each picture's
    // own resolution.
    enum class Calibration { None, Preset, PxPerMm, Ruler, Resolution };
    Calibration calibration = Calibration::None;
    QString preset;               // Preset: its name
    double pxPerMm = 0;           // PxPerMm: pixels of the full-size picture per millimetre, > 0
    std::optional<double> minMm;  // objects smaller than this are left out
    std::optional<double> maxMm;  // objects larger than this are left out
    QString objectsPath;          // --objects: the CSV to write, absolute; empty: none asked for
    QString ecotaxaPath;          // --ecotaxa: the ZIP to write, absolute; empty: none asked for
    int jobs = 0;                 // --jobs; 0: one per core
    QStringList files;            // the FILEs as given, in order
    QStringList paths;            // the same, absolute
    QString workingDirectory;

    friend bool operator==(const MeasureAllOptions&, const MeasureAllOptions&) = default;
};

struct CommandLine {
    enum class Action {
        Run,         // start the windows, then load `file` if there is one
        Help,        // print `text` on stdout, exit 0
        Version,     // print `text` on stdout, exit 0
        UsageError,  // print `text` on stderr, exit 2
        MeasureAll,  // measure `measureAll.files` without a window
    };
    Action action = Action::Run;
    QString file;             // Run: the FILE as an absolute path; empty without one
    QStringList qtArguments;  // Run: the program's name and Qt's own options, for QApplication
    QString text;             // what Help, Version and UsageError print
    MeasureAllOptions measureAll;

    int exitCode() const { return action == Action::UsageError ? 2 : 0; }
};

// Reads `arguments` (the program's name first, as in argv) with a relative FILE taken against
// `workingDirectory`. Needs no QCoreApplication.
CommandLine parseCommandLine(const QStringList& arguments, const QString& workingDirectory);

// The first argument that makes the command line the one of measure-all.
inline constexpr char kMeasureAllCommand[] = "measure-all";
