#include "app/command_line.h"

#include <gtest/gtest.h>

#include "tests/support/printers.h"

namespace {

using Action = CommandLine::Action;

const QString kCwd = QStringLiteral("/home/anna/scans");

CommandLine parse(QStringList arguments) {
    arguments.prepend(QStringLiteral("/usr/bin/lengthmeasure"));
    return parseCommandLine(arguments, kCwd);
}

TEST(CommandLine, HelpAndVersionAnswerAndExitZero) {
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
        EXPECT_EQ(c.text, QStringLiteral("lengthmeasure " LM_PROJECT_VERSION "\n"));
    }
    EXPECT_EQ(programVersion(), QStringLiteral(LM_PROJECT_VERSION));
}

TEST(CommandLine, WhatItDoesNotKnowIsAUsageErrorWithStatusTwo) {
    struct Case {
        QStringList args;
        const char* reason;
    };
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
        EXPECT_EQ(r.qtArguments, QStringList{"/usr/bin/lengthmeasure"});
    }
}

TEST(CommandLine, QtOptionsPassToTheApplicationWithoutTheFile) {
    const CommandLine r =
        parse({"-platform", "offscreen", "scan.jpg", "-style=Fusion", "-reverse"});
    ASSERT_EQ(r.action, Action::Run) << r.text.toStdString();
    EXPECT_EQ(r.file, "/home/anna/scans/scan.jpg");
    EXPECT_TRUE(r.qtArguments.startsWith(QStringLiteral("/usr/bin/lengthmeasure")));
    EXPECT_EQ(r.qtArguments.size(), 6) << r.qtArguments.join(' ').toStdString();
    EXPECT_NE(r.qtArguments.indexOf(QStringLiteral("-platform")), -1);
    EXPECT_EQ(r.qtArguments.value(r.qtArguments.indexOf(QStringLiteral("-platform")) + 1),
              "offscreen");
    EXPECT_EQ(r.qtArguments.value(r.qtArguments.indexOf(QStringLiteral("-style")) + 1), "Fusion");
    EXPECT_TRUE(r.qtArguments.contains(QStringLiteral("-reverse")));
    EXPECT_FALSE(r.qtArguments.contains(QStringLiteral("scan.jpg")));
}

}  // namespace
