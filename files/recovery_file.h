#pragma once
// The current measurement kept in a file of the user's state folder while the program runs, in
// the measurement file's format and encoding, so that a crash, a kill or closing the program
// keeps what was measured. Each run has a file of its own, named after the time it started; the
// newest few runs' files are kept. The file is written by a thread of its own from a copy of the
// records, so that a long measurement never holds up a click; and writing never stops the
// program: a folder that cannot be written is noted once on standard error, and measuring goes
// on.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <mutex>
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
    // Writes what changed last, and waits for it.
    ~RecoveryFile() override;

    // The measurement changed: the file follows within kDelayMs, however fast changes come.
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

private:
    // Hands what is to be written now to the writer; the newest wins over one not yet started.
    void post();
    // The writer thread: writes what is posted until told to stop.
    void writeAll();
    void write(const MeasurementFileContent& content);
    // Removes the oldest runs' files so that kRunsKept remain with this run's.
    void removeOldRuns() const;

    QString folder_;
    QString path_;
    Content content_;
    QTimer timer_;
    bool pending_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;  // the writer: something posted, or stop
    std::condition_variable idle_;  // flush(): all posted is written
    std::optional<MeasurementFileContent> posted_;
    bool writing_ = false;
    bool stop_ = false;
    // The writer's own.
    bool created_ = false;
    bool failureNoted_ = false;
    std::thread writer_;
};
