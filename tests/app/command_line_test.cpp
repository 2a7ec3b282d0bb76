/*
 * Checks what parseCommandLine makes of an argument list: the action, the exit status, the text to
 * print, and the files and options handed on. The tests reach it through one helper that supplies
 * a fixed program path and working directory, so the absolute paths expected can be written out as
 * literals. The first tests cover the plain program, which opens at most one file; the later ones
 * cover the batch command, which has options, usage text and errors of its own.
 */
#include "app/command_line.h"
#include "platform/program_version.h"

#include <gtest/gtest.h>

#include "tests/support/printers.h"

namespace {

using Action = CommandLine::Action;

// Relative names are expected to resolve against this folder, so the literal paths in the cases
// below have to change along with it.
const QString kCwd = QStringLiteral("/home/anna/scans");

// Takes the list by value because it puts the program's path in front, as argv has it. The cases
// hold only what a user types after the program's name, but the path still counts in qtArguments.
CommandLine parse(QStringList arguments) {
    arguments.prepend(QStringLiteral("/usr/bin/lengthmeasure"));
    return parseCommandLine(arguments, kCwd);
}

TEST(CommandLine, HelpAndVersionAnswerAndExitZero) {
    // The last list shows that a request for help wins over a file named before it.
    for (const QStringList& args :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"scan.jpg", "--help"}}) {
        const CommandLine c = parse(args);
        EXPECT_EQ(c.action, Action::Help) << args.join(' ').toStdString();
        EXPECT_EQ(c.exitCode(), 0);
        EXPECT_TRUE(c.text.startsWith("Usage: lengthmeasure [options] [FILE]\n"))
            << c.text.toStdString();
        EXPECT_TRUE(c.text.contains("--version")) << c.text.toStdString();
        EXPECT_TRUE(c.text.contains("FILE ")) << c.text.toStdString();
        EXPECT_FALSE(c.text.contains("<value>")) << "Qt's options are not listed";
    }
    for (const QStringList& args : {QStringList{"--version"}, QStringList{"-v"}}) {
        const CommandLine c = parse(args);
        EXPECT_EQ(c.action, Action::Version);
        EXPECT_EQ(c.exitCode(), 0);
        // The whole text is compared, final newline included. The macro has to be a string
        // literal, since it is joined to its neighbours at compile time.
        EXPECT_EQ(c.text, QStringLiteral("lengthmeasure " LM_PROJECT_VERSION "\n"));
    }
    EXPECT_EQ(programVersion(), QStringLiteral(LM_PROJECT_VERSION));
}

TEST(CommandLine, WhatItDoesNotKnowIsAUsageErrorWithStatusTwo) {
    struct Case {
        QStringList args;
        const char* reason;
    };
    // "-x" is followed by a file to show that the option is still what gets reported. "-platform"
    // stands last, so there is no word left to be its value.
    const Case cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'"},
        {{"-x", "scan.jpg"}, "Unknown option 'x'"},
        {{"--help-all"}, "Unknown option 'help-all'"},
        {{"a.jpg", "b.jpg"}, "only one FILE"},  // two files
        {{"-platform"}, "Missing value after '-platform'"},
    };
    for (const Case& c : cases) {
        const CommandLine r = parse(c.args);
        EXPECT_EQ(r.action, Action::UsageError) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode(), 2);
        EXPECT_TRUE(r.text.startsWith("lengthmeasure: ")) << r.text.toStdString();
        // The reason is a fragment sought anywhere in the text, so a case quotes only the words
        // that matter to it.
        EXPECT_TRUE(r.text.contains(QLatin1String(c.reason))) << r.text.toStdString();
        EXPECT_TRUE(r.text.contains("\nUsage: lengthmeasure [options] [FILE]\n"))
            << r.text.toStdString();
        EXPECT_TRUE(r.file.isEmpty());
    }
}

TEST(CommandLine, AFileIsTakenAgainstTheWorkingDirectory) {
    struct Case {
        QStringList args;
        QString file;
    };
    // With no arguments the program still runs, and the file stays empty instead of becoming the
    // working directory. "." and ".." are resolved away, and after "--" a name may begin with a
    // dash.
    const Case cases[] = {
        {{}, {}},
        {{"scan.jpg"}, "/home/anna/scans/scan.jpg"},
        {{"./day 2/scan 1.jpg"}, "/home/anna/scans/day 2/scan 1.jpg"},
        {{"../other/scan.jpg"}, "/home/anna/other/scan.jpg"},
        {{"/tmp/scan.jpg"}, "/tmp/scan.jpg"},
        {{"--", "-odd-name.jpg"}, "/home/anna/scans/-odd-name.jpg"},
        {{"notes.txt"}, "/home/anna/scans/notes.txt"},  // loading it is what fails
    };
    for (const Case& c : cases) {
        const CommandLine r = parse(c.args);
        EXPECT_EQ(r.action, Action::Run) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode(), 0);
        EXPECT_EQ(r.file, c.file) << c.args.join(' ').toStdString();
        // Only the program's path is left: neither the file nor a "--" is passed on to Qt.
        EXPECT_EQ(r.qtArguments, QStringList{"/usr/bin/lengthmeasure"});
    }
}

TEST(CommandLine, QtOptionsPassToTheApplicationWithoutTheFile) {
    // Covers an option with its value as the next word, one joined to its value by "=", and one
    // without a value, placed on both sides of the file.
    const CommandLine r =
        parse({"-platform", "offscreen", "scan.jpg", "-style=Fusion", "-reverse"});
    ASSERT_EQ(r.action, Action::Run) << r.text.toStdString();
    EXPECT_EQ(r.file, "/home/anna/scans/scan.jpg");
    EXPECT_TRUE(r.qtArguments.startsWith(QStringLiteral("/usr/bin/lengthmeasure")));
    // Six are the program's path, -platform, offscreen, -style, Fusion and -reverse:
    // "-style=Fusion" arrives as two words.
    EXPECT_EQ(r.qtArguments.size(), 6) << r.qtArguments.join(' ').toStdString();
    EXPECT_NE(r.qtArguments.indexOf(QStringLiteral("-platform")), -1);
    // If the option were missing, indexOf would give -1 and the lookup would land on entry 0, the
    // program's path, so the comparison fails without reading out of range.
    EXPECT_EQ(r.qtArguments.value(r.qtArguments.indexOf(QStringLiteral("-platform")) + 1),
              "offscreen");
    EXPECT_EQ(r.qtArguments.value(r.qtArguments.indexOf(QStringLiteral("-style")) + 1), "Fusion");
    EXPECT_TRUE(r.qtArguments.contains(QStringLiteral("-reverse")));
    EXPECT_FALSE(r.qtArguments.contains(QStringLiteral("scan.jpg")));
}

// measure-all as the first argument is the batch command; everything else keeps its meaning.
TEST(MeasureAllCommandLine, ReadsEveryOptionAndTheFilesInTheirOrder) {
    // Values come both as a separate word and after "=". The files are out of alphabetical order,
    // so sorting them would show.
    const CommandLine c =
        parse({"measure-all", "--preset", "Flatbed 600 dpi", "--min-mm", "0.25", "--max-mm=12",
               "--objects", "out/objects.csv", "--ecotaxa", "/data/eco.zip", "--jobs", "6", "b.jpg",
               "day 2/a.jpg", "/tmp/c.jpeg"});
    ASSERT_EQ(c.action, Action::MeasureAll) << c.text.toStdString();
    EXPECT_EQ(c.exitCode(), 0);
    const MeasureAllOptions& o = c.measureAll;
    EXPECT_EQ(o.calibration, MeasureAllOptions::Calibration::Preset);
    EXPECT_EQ(o.preset, "Flatbed 600 dpi");
    // 0.25 and 12 are exact in binary, so plain equality is enough.
    EXPECT_EQ(o.minMm, 0.25);
    EXPECT_EQ(o.maxMm, 12.0);
    EXPECT_EQ(o.objectsPath, "/home/anna/scans/out/objects.csv");
    EXPECT_EQ(o.ecotaxaPath, "/data/eco.zip");
    EXPECT_EQ(o.jobs, 6);
    // `files` keeps the names as typed, while `paths` holds the same files made absolute, in the
    // same order.
    EXPECT_EQ(o.files, (QStringList{"b.jpg", "day 2/a.jpg", "/tmp/c.jpeg"}));
    EXPECT_EQ(o.paths, (QStringList{"/home/anna/scans/b.jpg", "/home/anna/scans/day 2/a.jpg",
                                    "/tmp/c.jpeg"}));
    EXPECT_EQ(o.workingDirectory, kCwd);

    struct Case {
        QStringList args;
        MeasureAllOptions::Calibration calibration;
        double pxPerMm;
    };
    // --ruler takes no value, so the a.jpg after it is still a file, and --resolution counts even
    // after the file. The scale stays 0 unless --px-per-mm gives one.
    const Case calibrations[] = {
        {{"measure-all", "a.jpg"}, MeasureAllOptions::Calibration::None, 0},
        {{"measure-all", "--px-per-mm", "11.811", "a.jpg"},
         MeasureAllOptions::Calibration::PxPerMm,
         11.811},
        {{"measure-all", "--ruler", "a.jpg"}, MeasureAllOptions::Calibration::Ruler, 0},
        {{"measure-all", "a.jpg", "--resolution"}, MeasureAllOptions::Calibration::Resolution, 0},
    };
    for (const Case& k : calibrations) {
        const CommandLine r = parse(k.args);
        ASSERT_EQ(r.action, Action::MeasureAll) << r.text.toStdString();
        EXPECT_EQ(r.measureAll.calibration, k.calibration) << k.args.join(' ').toStdString();
        EXPECT_EQ(r.measureAll.pxPerMm, k.pxPerMm);
        EXPECT_EQ(r.measureAll.jobs, 0) << "the cores, decided when it runs";
        EXPECT_TRUE(r.measureAll.objectsPath.isEmpty());
    }
}

TEST(MeasureAllCommandLine, WhatItCannotDoIsAUsageErrorWithStatusTwo) {
    struct Case {
        QStringList args;
        const char* reason;
    };
    // Repeating one calibration option counts as giving two. The "-1" is read as the value of
    // --max-mm, not as an option. The size limits 3 and 2 come with --ruler, so that the missing
    // calibration is not what gets reported. day1/scan.jpg and day2/scan.jpg clash because the
    // name without folder and extension is "scan" for both.
    const Case cases[] = {
        {{"measure-all"}, "no FILE to measure (a picture named measure-all opens as"},
        {{"measure-all", "--ruler", "--preset", "X", "a.jpg"}, "give one calibration at most"},
        {{"measure-all", "--px-per-mm", "1", "--px-per-mm", "2", "a.jpg"},
         "give one calibration at most"},
        {{"measure-all", "--px-per-mm", "0", "a.jpg"}, "--px-per-mm takes a number above 0"},
        {{"measure-all", "--px-per-mm", "11,8", "a.jpg"}, "--px-per-mm takes a number above 0"},
        {{"measure-all", "--px-per-mm", "inf", "a.jpg"}, "--px-per-mm takes a number above 0"},
        {{"measure-all", "--min-mm", "1", "a.jpg"}, "--min-mm needs a calibration"},
        {{"measure-all", "--ruler", "--max-mm", "-1", "a.jpg"}, "--max-mm takes a number of 0"},
        {{"measure-all", "--ruler", "--min-mm", "3", "--max-mm", "2", "a.jpg"},
         "--min-mm is larger than --max-mm"},
        {{"measure-all", "--jobs", "0", "a.jpg"}, "--jobs takes a whole number from 1 to 1024"},
        {{"measure-all", "--jobs", "2.5", "a.jpg"}, "--jobs takes a whole number"},
        {{"measure-all", "--objects", "x.csv", "--ecotaxa", "x.csv", "a.jpg"},
         "--objects and --ecotaxa name the same file"},
        {{"measure-all", "--objects", "a.csv", "--objects", "b.csv", "a.jpg"},
         "--objects is given more than once"},
        {{"measure-all", "--ecotaxa", "e.zip", "day1/scan.jpg", "day2/scan.jpg"},
         "two FILEs are named \"scan\""},
        {{"measure-all", "--platform", "offscreen", "a.jpg"}, "Unknown option 'platform'"},
        {{"measure-all", "--objects"}, "Missing value after '--objects'"},
    };
    for (const Case& c : cases) {
        const CommandLine r = parse(c.args);
        EXPECT_EQ(r.action, Action::UsageError) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode(), 2);
        // The prefix and the usage line are the batch command's own, not the plain program's.
        EXPECT_TRUE(r.text.startsWith("lengthmeasure measure-all: ")) << r.text.toStdString();
        EXPECT_TRUE(r.text.contains(QLatin1String(c.reason))) << r.text.toStdString();
        EXPECT_TRUE(r.text.contains("\nUsage: lengthmeasure measure-all [options] FILE...\n"))
            << r.text.toStdString();
    }
    // Without an EcoTaxa archive, pictures of one name in two folders are no trouble.
    EXPECT_EQ(parse({"measure-all", "day1/scan.jpg", "day2/scan.jpg"}).action, Action::MeasureAll);
}

TEST(MeasureAllCommandLine, HelpDocumentsItAndThePlainProgramKeepsItsMeaning) {
    const CommandLine help = parse({"measure-all", "--help"});
    ASSERT_EQ(help.action, Action::Help);
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.text.startsWith("Usage: lengthmeasure measure-all [options] FILE...\n"))
        << help.text.toStdString();
    for (const char* option : {"--preset <NAME>", "--px-per-mm <N>", "--ruler", "--resolution",
                               "--min-mm <A>", "--max-mm <B>", "--objects <OUT.csv>",
                               "--ecotaxa <OUT.zip>", "--jobs <N>", "Exit status: 0"})
        EXPECT_TRUE(help.text.contains(QLatin1String(option))) << option;
    // The plain help has to lead the reader on to the batch command's help.
    EXPECT_TRUE(parse({"--help"}).text.contains("lengthmeasure measure-all --help"));

    // A picture named measure-all: after "--", as a path, or anywhere but first.
    for (const QStringList& args : {QStringList{"--", "measure-all"}, QStringList{"./measure-all"},
                                    QStringList{"-platform", "xcb", "measure-all"}}) {
        // In the last list "xcb" is the value of -platform, which leaves measure-all as the only
        // file.
        const CommandLine r = parse(args);
        EXPECT_EQ(r.action, Action::Run) << args.join(' ').toStdString();
        EXPECT_EQ(r.file, "/home/anna/scans/measure-all");
    }
    EXPECT_EQ(parse({"scan.jpg", "measure-all"}).action, Action::UsageError) << "two FILEs";
}

}  // namespace
