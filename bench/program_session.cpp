#include "bench/program_session.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <stdexcept>
#include <string>

#include "app/forms.h"
#include "picture/tform1.h"

ProgramSession::ProgramSession(const QByteArray& scannerFile) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary working directory");
    oldCurrent_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    QFile presets(dir_.filePath(QStringLiteral("scanner.txt")));
    if (!presets.open(QIODevice::WriteOnly) || presets.write(scannerFile) != scannerFile.size())
        throw std::runtime_error("cannot write scanner.txt");
    presets.close();
    createForms();
    Form1->show();
    settle();
    expectNoMessages("start-up");
}

ProgramSession::~ProgramSession() {
    destroyForms();
    settle();
    QDir::setCurrent(oldCurrent_);
}

void ProgramSession::loadPicture(const QString& file) {
    dialogs.answer = file;
    loadedFile_.clear();
    Form1->loadpicture();
    expectNoMessages("Load Picture");
    loadedFile_ = file;
}

void ProgramSession::settle() {
    // Item views lay themselves out from a zero timer and repaint after that: one round of the
    // event loop is not enough to see a command through. A few rounds at most, in case something
    // keeps posting.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 20; ++round) {
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
}

QString ProgramSession::path(const QString& name) const {
    return dir_.filePath(name);
}

void ProgramSession::expectNoMessages(const char* what) const {
    if (!messages.shown.empty()) {
        throw std::runtime_error(std::string(what) + " showed \"" +
                                 messages.shown.front().toStdString() + "\"");
    }
}
