#include "files/recovery_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>

#include "files/measurement_export.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/memo_text.h"

namespace {

// Constant data, not objects: a writer left behind at exit may still use them while the
// program's static objects are destroyed.
constexpr QLatin1StringView kPrefix("measurement-");
constexpr QLatin1StringView kSuffix(".csv");

bool isRunFileName(QStringView name) {
    return name.startsWith(kPrefix) && name.endsWith(kSuffix);
}

}  // namespace

struct RecoveryFile::Writer {
    Writer(const QString& folder, const QString& path) : folder(folder), path(path) {}

    // Writes what is posted until told to stop.
    void run();
    void write(const MeasurementFileContent& content);
    // Removes the oldest runs' files so that kRunsKept remain with this run's, and the stale
    // temporaries of killed writes.
    void removeOldRuns() const;
    bool idle() const { return !posted && !writing; }

    const QString folder;
    const QString path;
    std::mutex mutex;
    std::condition_variable wake;     // the thread: something posted, or stop
    std::condition_variable written;  // flush() and the end: all posted is written
    std::optional<MeasurementFileContent> posted;
    bool writing = false;
    bool stop = false;
    // The thread's own.
    bool created = false;
    bool failureNoted = false;
};

RecoveryFile::RecoveryFile(const QString& folder, const QDateTime& started, Content content)
    : content_(std::move(content)) {
    // The start time to the second, and the process for two runs started in the same second.
    path_ = QDir(folder).filePath(
        kPrefix + started.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
        QStringLiteral("_%1").arg(QCoreApplication::applicationPid()) + kSuffix);
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { post(); });
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    writer_ = std::make_shared<Writer>(folder, path_);
    // The thread holds the state it works on, so that it may outlive this object.
    thread_ = std::thread([writer = writer_] { writer->run(); });
}

RecoveryFile::~RecoveryFile() {
    post();
    bool finished = false;
    {
        std::unique_lock lock(writer_->mutex);
        finished = writer_->written.wait_for(lock, std::chrono::milliseconds(kExitWaitMs),
                                             [this] { return writer_->idle(); });
        writer_->stop = true;
        // A writer left behind writes nothing more: it would do so while the program ends.
        writer_->posted.reset();
    }
    writer_->wake.notify_one();
    if (finished) {
        thread_.join();
        return;
    }
    std::fprintf(stderr,
                 "lengthmeasure: the recovery file %s is still being written after %d s; "
                 "the program ends without waiting for it\n",
                 QFile::encodeName(path_).constData(), kExitWaitMs / 1000);
    thread_.detach();
}

void RecoveryFile::changed() {
    if (pending_)
        return;
    pending_ = true;
    due_.setRemainingTime(kDelayMs);
    timer_.start();
}

bool RecoveryFile::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        changed();
    else if (pending_ && due_.hasExpired())
        post();
    return false;
}

void RecoveryFile::post() {
    timer_.stop();
    if (!pending_)
        return;
    pending_ = false;
    std::optional<MeasurementFileContent> content = content_();
    if (!content)
        return;
    {
        const std::lock_guard lock(writer_->mutex);
        writer_->posted = std::move(content);
    }
    writer_->wake.notify_one();
}

void RecoveryFile::flush() {
    post();
    std::unique_lock lock(writer_->mutex);
    writer_->written.wait(lock, [this] { return writer_->idle(); });
}

void RecoveryFile::Writer::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return posted || stop; });
        if (!posted)
            return;  // stopped with nothing left to write
        const MeasurementFileContent content = std::move(*posted);
        posted.reset();
        writing = true;
        lock.unlock();
        write(content);
        lock.lock();
        writing = false;
        if (!posted)
            written.notify_all();
    }
}

void RecoveryFile::Writer::write(const MeasurementFileContent& content) {
    try {
        if (!created) {
            if (!QDir().mkpath(folder))
                throw fileCreateError(path, QStringLiteral("Cannot create the folder."));
            QFile::setPermissions(
                folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        MemoText text(content.encoding);
        assembleMeasurementExport(text, content);
        text.saveToFile(path);
        if (!created) {
            created = true;
            removeOldRuns();
        }
    } catch (const std::exception& e) {
        if (!failureNoted) {
            failureNoted = true;
            std::fprintf(stderr, "lengthmeasure: the measurement is not kept for recovery: %s\n",
                         e.what());
        }
    }
}

void RecoveryFile::Writer::removeOldRuns() const {
    QDir dir(folder);
    QStringList runs =
        dir.entryList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    runs.removeAll(QFileInfo(path).fileName());
    // Names begin with the start time: in name order the oldest come first.
    for (qsizetype i = 0; i + (kRunsKept - 1) < runs.size(); ++i)
        dir.remove(runs[i]);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList temporaries =
        dir.entryInfoList({kPrefix + QStringLiteral("*") + kSuffix + QStringLiteral(".*")},
                          QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : temporaries) {
        const std::optional<QString> of = AtomicFile::temporaryOf(file.fileName());
        if (!of || !isRunFileName(*of))
            continue;
        const QDateTime changed = file.fileTime(QFileDevice::FileModificationTime).toUTC();
        if (changed.isValid() && changed.secsTo(now) > kStaleTemporarySeconds)
            dir.remove(file.fileName());
    }
}

QString RecoveryFile::defaultFolder() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = !state.isEmpty() && QDir::isAbsolutePath(state)
                             ? state
                             : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(base).filePath(QStringLiteral("lengthmeasure"));
}
