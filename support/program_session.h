#pragma once
// The program started in-process as its entry point starts it: the measurement and the three
// windows created in order and the main window shown, in a temporary working directory holding
// the scanner presets asked for. Message boxes are recorded, never shown, and file dialogs answer
// from a script, so that nothing waits for a person. Needs a QApplication; one session at a time,
// the windows being process-wide.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "support/fakes.h"

class ProgramSession {
public:
    // Not started yet: the fakes are in place and the working directory is made.
    ProgramSession();
    // Started at once with `scannerFile`.
    explicit ProgramSession(const std::optional<QByteArray>& scannerFile);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Makes the working directory current, writes `scannerFile` there as scanner.txt (nullopt:
    // no file), points XDG_STATE_HOME at its folder "state" (recoveryFolder()), creates the
    // windows and shows the main window, and lets its start-up run.
    // Throws std::runtime_error when the directory or the file cannot be made.
    void start(const std::optional<QByteArray>& scannerFile);
    // Closes the windows and puts the previous working directory back; nothing if not started.
    void stop();

    // Lets the event loop deliver what the last command set off, deferred layouts and repaints
    // included, until nothing is left to do.
    static void settle();

    // A press of `button` at pixel (x, y) of the image control, and its release; returns once
    // whatever it measures is recorded.
    void click(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    // The displayed picture.
    const QImage& shown() const;
    // "Load Picture" with `file` chosen in the open dialog.
    void loadPicture(const QString& file);
    // "Save Measurement" to `name` in the working directory; the file's bytes ("<missing>" when
    // none was written).
    QByteArray saveMeasurement(const QString& name = QStringLiteral("measurement.csv"));

    // Where the program keeps its recovery files in this session.
    QString recoveryFolder() const { return dir.filePath(QStringLiteral("state/lengthmeasure")); }
    // A path in the working directory.
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes `bytes` into the working directory and returns the file's path; throws
    // std::runtime_error when it cannot.
    QString writeFile(const QString& name, const QByteArray& bytes) const;

    // Throws std::runtime_error naming the first box the program showed, if any.
    void expectNoMessages(const char* what) const;

    QTemporaryDir dir;
    RecordingMessages messages;
    ScriptedDialogs dialogs;

private:
    QString oldCurrent_;
    bool started_ = false;
};
