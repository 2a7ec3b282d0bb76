#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/forms.h"
#include "app/measure_all.h"
#include "app/measure_all_engine.h"
#include "picture/tform1.h"
#include "platform/system_memory.h"

namespace {

int measureAll(int argc, char** argv, const MeasureAllOptions& options) {
    // The core alone: no window system is touched, so no display is needed.
    QCoreApplication core(argc, argv);
    MeasureAllStreams streams;
    streams.errorLine = [](const QString& line) {
        std::fputs((line + u'\n').toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    };
    streams.output = [](const QByteArray& bytes) {
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
        std::fflush(stdout);
    };
    return runMeasureAll(options, measureAllRows, streams);
}

}  // namespace

int main(int argc, char** argv) {
    returnFreedMemoryPromptly();
    // Read before the application object exists: on X11 it aborts without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const CommandLine command = parseCommandLine(arguments, QDir::currentPath());
    if (command.action == CommandLine::Action::MeasureAll)
        return measureAll(argc, argv, command.measureAll);
    if (command.action != CommandLine::Action::Run) {
        std::FILE* out = command.action == CommandLine::Action::UsageError ? stderr : stdout;
        std::fputs(command.text.toLocal8Bit().constData(), out);
        return command.exitCode();
    }

    // The application object sees the program's name and Qt's own options, not the FILE.
    std::vector<QByteArray> qtArguments;
    for (const QString& a : command.qtArguments)
        qtArguments.push_back(QFile::encodeName(a));
    std::vector<char*> qtArgv;
    for (QByteArray& a : qtArguments)
        qtArgv.push_back(a.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArguments.size());

    Application app(qtArgc, qtArgv.data());
    Application::setWindowIcon(QIcon(QStringLiteral(":/icons/lengthmeasure-256.png")));
    createForms();
    Form1->show();  // start-up runs here, any message about scanner.txt included
    if (!command.file.isEmpty()) {
        QTimer::singleShot(0, Form1, [file = command.file] { Form1->loadPicturePath(file); });
    }
    const int result = app.exec();
    destroyForms();
    return result;
}
