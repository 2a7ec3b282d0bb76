#pragma once
// The program's command line, `lengthmeasure [options] [FILE]`, read before any window system is
// touched, so that --help and --version answer also where there is no X server. Qt's own options
// (-platform, -style, -display and the like) pass through to the application object.

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action {
        Run,         // start the windows, then load `file` if there is one
        Help,        // print `text` on stdout, exit 0
        Version,     // print `text` on stdout, exit 0
        UsageError,  // print `text` on stderr, exit 2
    };
    Action action = Action::Run;
    QString file;             // Run: the FILE as an absolute path; empty without one
    QStringList qtArguments;  // Run: the program's name and Qt's own options, for QApplication
    QString text;             // what Help, Version and UsageError print

    int exitCode() const { return action == Action::UsageError ? 2 : 0; }
};

// Reads `arguments` (the program's name first, as in argv) with a relative FILE taken against
// `workingDirectory`. Needs no QCoreApplication.
CommandLine parseCommandLine(const QStringList& arguments, const QString& workingDirectory);

// The version the program reports, from the build's project version.
QString programVersion();
