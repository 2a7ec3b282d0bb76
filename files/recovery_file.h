#pragma once
// The current measurement kept in a file of the user's state folder while the program runs, in
// the measurement file's format and encoding, so that a crash, a kill or closing the program
// keeps what was measured. Each run has a file of its own, named after the time it started; the
// newest few runs' files are kept. Writing never stops the program: a folder that cannot be
// written is noted once on standard error, and measuring goes on.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "platform/memo_text.h"

class RecoveryFile : public QObject {
public:
    // What the file is to hold now, as the text pane would hold it for "Save Measurement";
    // nullopt while there is nothing worth keeping.
    using Content = std::function<std::optional<MemoText>()>;

    // A file in `folder` for the run that started at `started`, written with what `content`
    // gives. Nothing is written before the first change.
    RecoveryFile(const QString& folder, const QDateTime& started, Content content);
    ~RecoveryFile() override;

    // The measurement changed: the file follows within kDelayMs, however fast changes come.
    void changed();
    // Writes now what has changed since the last write.
    void flush();

    // This run's file.
    const QString& path() const { return path_; }

    // $XDG_STATE_HOME/lengthmeasure when that is an absolute path, else
    // ~/.local/state/lengthmeasure.
    static QString defaultFolder();
    // Runs whose files are kept, this one's included.
    static constexpr int kRunsKept = 10;
    static constexpr int kDelayMs = 250;

private:
    void write();
    // Removes the oldest runs' files so that kRunsKept remain with this run's.
    void removeOldRuns() const;

    QString folder_;
    QString path_;
    Content content_;
    QTimer timer_;
    bool pending_ = false;
    bool created_ = false;
    bool failureNoted_ = false;
};
