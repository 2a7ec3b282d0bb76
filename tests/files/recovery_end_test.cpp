// The end of the program while the recovery file's writer is held up by a file system that does
// not answer: the end waits a bounded time, then goes on without the writer, which keeps what it
// works on and finishes by itself if the write ever returns. (Writes into the held folder wait
// through tests/support/hung_writes, which takes the place of write(2) in this executable.)

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "files/recovery_file.h"
#include "tests/support/hung_writes.h"
#include "tests/support/printers.h"
#include "tests/support/records.h"
#include "tests/support/test_files.h"

namespace {

const QDateTime kStarted(QDate(2026, 12, 22), QTime(10, 39, 47));

// Waits until `done` holds, for at most 20 s: long enough for any machine.
template <typename F>
bool eventually(F&& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The threads of this process.
int threads() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// Ends the test process with a failure if what it guards has not returned within 60 s: an end
// that waits for ever would otherwise keep the test running until CTest gives up on it.
class Watchdog {
public:
    explicit Watchdog(const char* what) : what_(what), thread_([this] { watch(); }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }

private:
    void watch() {
        for (int i = 0; i < 6000 && !done_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done_) {
            std::fprintf(stderr, "%s did not return within 60 s\n", what_);
            std::_Exit(3);
        }
    }
    const char* what_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class RecoveryEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(folder));
        content = MeasurementFileContent{u"22/12/2026"_qs,
                                         u"/scans/a.jpg"_qs,
                                         {record(u"R1"_qs, 25, 0)},
                                         u"."_qs,
                                         TextEncoding::Ansi};
    }
    void TearDown() override {
        if (releaseAtEnd)
            hung_writes::release();
    }

    // A file whose first write hangs.
    std::unique_ptr<RecoveryFile> hungFile() {
        auto file = std::make_unique<RecoveryFile>(folder, kStarted, [this] { return content; });
        hung_writes::hold(folder);
        file->changed();
        file->postNow();
        EXPECT_TRUE(eventually([] { return hung_writes::waiting() == 1; }))
            << "the writer never began to write";
        return file;
    }

    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("state/lengthmeasure"));
    std::optional<MeasurementFileContent> content;
    bool releaseAtEnd = true;
};

TEST_F(RecoveryEnd, WaitsForAHungWriteAFewSecondsThenLeavesItAndTheWriterFinishesByItself) {
    const int before = threads();
    std::unique_ptr<RecoveryFile> file = hungFile();
    const QString path = file->path();
    EXPECT_EQ(threads(), before + 1);
    QElapsedTimer clock;
    clock.start();
    {
        const Watchdog watchdog("the end of a recovery file whose write hangs");
        file.reset();
    }
    // Not before the bound: a writer that needs a moment is waited for.
    EXPECT_GE(clock.elapsed(), RecoveryFile::kExitWaitMs - 50);
    EXPECT_EQ(hung_writes::waiting(), 1) << "the write is still held, and the writer with it";
    EXPECT_FALSE(QFile::exists(path));

    // The file system answers again: the writer completes its write with the state it holds
    // (in the sanitizer build, any use of the gone RecoveryFile is reported here), then ends.
    hung_writes::release();
    EXPECT_TRUE(eventually([&] { return readFile(path).endsWith("0;R1;25;0\r\n"); }));
    EXPECT_TRUE(eventually([&] { return threads() == before; })) << "the writer never ended";
}

// Left hung to the end of the process: the process still ends (with this test's result).
TEST_F(RecoveryEnd, AWriterStillHungWhenTheProcessEndsDoesNotHoldItUp) {
    std::unique_ptr<RecoveryFile> file = hungFile();
    {
        const Watchdog watchdog("the end of a recovery file whose write hangs");
        file.reset();
    }
    EXPECT_EQ(hung_writes::waiting(), 1);
    releaseAtEnd = false;  // held until the process is gone
}

}  // namespace
