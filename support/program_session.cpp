#include "support/program_session.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <stdexcept>
#include <string>

#include "app/forms.h"
#include "image/tform2.h"
#include "picture/tform1.h"

ProgramSession::ProgramSession() = default;

ProgramSession::ProgramSession(const std::optional<QByteArray>& scannerFile) {
    start(scannerFile);
}

ProgramSession::~ProgramSession() {
    stop();
}

void ProgramSession::start(const std::optional<QByteArray>& scannerFile) {
    if (!dir.isValid())
        throw std::runtime_error("cannot create a temporary working directory");
    oldCurrent_ = QDir::currentPath();
    QDir::setCurrent(dir.path());
    if (scannerFile)
        writeFile(QStringLiteral("scanner.txt"), *scannerFile);
    // Recovery files go into the session's own folder, never the user's.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    createForms();
    started_ = true;
    Form1->show();
    settle();
}

void ProgramSession::stop() {
    if (!started_)
        return;
    started_ = false;
    destroyForms();
    settle();
    QDir::setCurrent(oldCurrent_);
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

void ProgramSession::click(int x, int y, Qt::MouseButton button) {
    // Sent directly: QTest::mouseClick takes (0, 0) for "the widget's centre".
    QWidget* control = Form2->Image1;
    const QPointF at(x, y);
    const QPointF global = control->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(control, &release);
    // Recorded, as a test that reads the record next expects.
    Form2->waitForPresses();
}

const QImage& ProgramSession::shown() const {
    return Form2->Image1->picture();
}

void ProgramSession::loadPicture(const QString& file) {
    dialogs.answer(file);
    Form1->loadpicture();
}

QByteArray ProgramSession::saveMeasurement(const QString& name) {
    const QString file = path(name);
    dialogs.answer(file);
    Form1->SaveMeasurement1Click();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return in.readAll();
}

QString ProgramSession::writeFile(const QString& name, const QByteArray& bytes) const {
    const QString file = dir.filePath(name);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush()) {
        throw std::runtime_error("cannot write " + file.toStdString() + ": " +
                                 out.errorString().toStdString());
    }
    return file;
}

void ProgramSession::expectNoMessages(const char* what) const {
    const std::vector<QString>& shown =
        !messages.messages.empty() ? messages.messages : messages.errors;
    if (!shown.empty()) {
        throw std::runtime_error(std::string(what) + " showed \"" + shown.front().toStdString() +
                                 "\"");
    }
}
