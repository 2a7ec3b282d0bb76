#pragma once
// The current measurement kept in a file of the user's state folder while the program runs, in
// the measurement file's format and encoding, so that a crash, a kill or closing the program
// keeps what was measured. Each run has a file of its own, named after the time it started; the
// newest few runs' files are kept. The file is written by a thread of its own from a copy of the
// records, so that a long measurement never holds up a click. The file follows a change within
// kDelayMs also while the event loop never runs idle (input queued faster than it is handled):
// every event the loop delivers checks the deadline first. Writing never stops the
// program: a folder that cannot be written is noted once on standard error, and measuring goes
// on, and a write that does not end (a hung network file system) does not keep the program from
// ending.

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "files/measurement_export.h"

class RecoveryFile : public QObject {
public:
    // What the file is to hold now; nullopt while there is nothing worth keeping.
    using Content = std::function<std::optional<MeasurementFileContent>()>;

    // A file in `folder` for the run that started at `started`, written with what `content`
    // gives. Nothing is written before the first change.
    RecoveryFile(const QString& folder, const QDateTime& started, Content content);
    // Writes what changed last, and waits for it, at most kExitWaitMs: a writer still held up
    // then is left to itself (it holds what it uses), which is noted on standard error.
    ~RecoveryFile() override;

    // The measurement changed: the file follows within kDelayMs of the first change not yet
    // written, however fast changes come and whatever keeps the event loop busy meanwhile.
    void changed();
    // Writes now what has changed since the last write, and returns once it is written.
    void flush();
    // What the timer does when it runs out: hands what changed to the writer, and returns.
    void postNow() { post(); }

    // This run's file.
    const QString& path() const { return path_; }

    // $XDG_STATE_HOME/lengthmeasure when that is an absolute path, else
    // ~/.local/state/lengthmeasure.
    static QString defaultFolder();
    // Runs whose files are kept, this one's included.
    static constexpr int kRunsKept = 10;
    static constexpr int kDelayMs = 250;
    static constexpr int kExitWaitMs = 2000;
    // A temporary file that a write killed before its end left beside a run's file (see
    // AtomicFile::temporaryOf) is removed with the old runs once it has not changed for this
    // long. A write in progress, of this program in another window or on another machine
    // sharing the folder, changes its temporary every few milliseconds and renames it within
    // a second; its process number says nothing on another machine, its age does.
    static constexpr int kStaleTemporarySeconds = 10 * 60;

protected:
    // Sees every event of the user-interface thread before it is delivered: a change past its
    // deadline is handed to the writer there, when the timer cannot run because events keep
    // coming. The system's settings changing changes the date and number format of the file.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hands what is to be written now to the writer; the newest wins over one not yet started.
    void post();

    struct Writer;  // the writer thread's state, shared with it: it may outlive this object
    QString path_;
    Content content_;
    QTimer timer_;
    bool pending_ = false;
    QDeadlineTimer due_;  // of the first change pending
    std::shared_ptr<Writer> writer_;
    std::thread thread_;
};
