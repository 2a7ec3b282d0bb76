#include "files/recovery_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "files/measurement_export.h"
#include "platform/error.h"
#include "platform/memo_text.h"

namespace {

const QString kPrefix = QStringLiteral("measurement-");
const QString kSuffix = QStringLiteral(".csv");

}  // namespace

RecoveryFile::RecoveryFile(const QString& folder, const QDateTime& started, Content content)
    : folder_(folder), content_(std::move(content)) {
    // The start time to the second, and the process for two runs started in the same second.
    path_ = QDir(folder_).filePath(
        kPrefix + started.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
        QStringLiteral("_%1").arg(QCoreApplication::applicationPid()) + kSuffix);
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { post(); });
    writer_ = std::thread([this] { writeAll(); });
}

RecoveryFile::~RecoveryFile() {
    flush();
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void RecoveryFile::changed() {
    pending_ = true;
    if (!timer_.isActive())
        timer_.start();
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
        const std::lock_guard lock(mutex_);
        posted_ = std::move(content);
    }
    wake_.notify_one();
}

void RecoveryFile::flush() {
    post();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !posted_ && !writing_; });
}

void RecoveryFile::writeAll() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return posted_ || stop_; });
        if (!posted_)
            return;  // stopped with nothing left to write
        const MeasurementFileContent content = std::move(*posted_);
        posted_.reset();
        writing_ = true;
        lock.unlock();
        write(content);
        lock.lock();
        writing_ = false;
        if (!posted_)
            idle_.notify_all();
    }
}

void RecoveryFile::write(const MeasurementFileContent& content) {
    try {
        if (!created_) {
            if (!QDir().mkpath(folder_))
                throw fileCreateError(path_, QStringLiteral("Cannot create the folder."));
            QFile::setPermissions(
                folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        MemoText text(content.encoding);
        assembleMeasurementExport(text, content);
        text.saveToFile(path_);
        if (!created_) {
            created_ = true;
            removeOldRuns();
        }
    } catch (const std::exception& e) {
        if (!failureNoted_) {
            failureNoted_ = true;
            std::fprintf(stderr, "lengthmeasure: the measurement is not kept for recovery: %s\n",
                         e.what());
        }
    }
}

void RecoveryFile::removeOldRuns() const {
    QDir dir(folder_);
    QStringList runs =
        dir.entryList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    runs.removeAll(QFileInfo(path_).fileName());
    // Names begin with the start time: in name order the oldest come first.
    for (qsizetype i = 0; i + (kRunsKept - 1) < runs.size(); ++i)
        dir.remove(runs[i]);
}

QString RecoveryFile::defaultFolder() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = !state.isEmpty() && QDir::isAbsolutePath(state)
                             ? state
                             : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(base).filePath(QStringLiteral("lengthmeasure"));
}
