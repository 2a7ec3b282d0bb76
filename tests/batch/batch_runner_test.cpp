/*
 * Writes small JPEGs into temporary directories, runs them through runBatch and checks the order
 * of the results, the reason for each failure, how many pictures are worked on at once and how
 * memory limits that number. The measuring is replaced by small functions that workers may enter
 * in parallel, so what they note down is kept under a mutex. Each batch test writes its files
 * first, passes their paths with settings of its own, and reads the notes after runBatch has
 * returned. The last test reads headers without a batch.
 */
#include "batch/batch_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/error.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

namespace {

using namespace std::chrono_literals;

// Diagonal stripes: (0, 0) and (3, 4) have sums 0 and 7 and get the darker grey, (1, 0) the
// lighter one.
quint32 paper(int x, int y) {
    return (x + y) % 7 == 0 ? 0xe0e0e0 : 0xf4f4f4;
}

// Writes a JPEG of width x height into `dir`, returns its path.
QString jpegFile(const QTemporaryDir& dir, const QString& name, int width, int height) {
    const QString path = dir.filePath(name);
    writeFile(path, encodeRgbJpeg(width, height, paper));
    return path;
}

// The work of a test: a row telling which picture it saw (its size and a pixel), and a count
// of the pictures inside it at once, the most of which it keeps. `hold` keeps each picture
// until `target` are inside together (or a second has passed), then a little longer, so that
// one admitted too many would show.
struct StandIn {
    // Guards the counters and the set of paths, which several workers change at once. The target
    // is also read outside the lock, so it has to be set before the batch starts.
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    int most = 0;
    qint64 pixelsInside = 0;
    qint64 mostPixels = 0;
    int target = 0;
    std::set<QString> seen;

    PictureObjects operator()(const QString& path, const QImage& picture) {
        const qint64 pixels = qint64(picture.width()) * picture.height();
        {
            std::unique_lock lock(mutex);
            ++inside;
            pixelsInside += pixels;
            most = std::max(most, inside);
            mostPixels = std::max(mostPixels, pixelsInside);
            seen.insert(path);
            changed.notify_all();
            // wait_for gives up the lock while it waits; otherwise no other picture could enter
            // and the count would stay at 1. After a second the picture goes on even if too few
            // came, so a batch that runs fewer together fails its check instead of hanging.
            if (target > 0)
                changed.wait_for(lock, 1s, [&] { return inside >= target; });
        }
        // Slept without the lock, so that a further picture can still enter and raise the maximum,
        // and those just woken have time to find the target reached before one leaves.
        if (target > 0)
            std::this_thread::sleep_for(30ms);
        {
            std::lock_guard lock(mutex);
            --inside;
            pixelsInside -= pixels;
        }
        // Thrown after the counters went down, so a refused picture does not go on counting as
        // inside.
        if (path.endsWith("refused.jpg"))
            throw Error("the work refused it");
        PictureObjects objects;
        ObjectRow row;
        row.picture = path;
        row.number = 1;
        row.lengthPx = picture.width();
        row.start = QPointF(picture.height(), qGray(picture.pixel(0, 0)));
        objects.rows.push_back(row);
        return objects;
    }
};

// The returned function keeps a reference to s, which cannot be copied because of its mutex, so s
// must outlive the batch.
MeasurePicture useStandIn(StandIn& s) {
    return [&s](const QString& path, const QImage& picture, const PictureResolution&) {
        return s(path, picture);
    };
}

// Eight failing files lie between two good ones, so a failure that stopped the batch would leave
// last.jpg unmeasured.
TEST(BatchRunner, EveryFileInItsOrderEachFailureWithItsReason) {
    QTemporaryDir dir;
    const QByteArray whole = encodeRgbJpeg(64, 48, paper);
    writeFile(dir.filePath("notes.jpg"), "not a picture");
    writeFile(dir.filePath("cut.jpg"), truncatedJpeg(whole, 0.5));
    writeFile(dir.filePath("empty.jpg"), {});
    writeFile(dir.filePath("huge.jpg"), bombJpegHeader(60000, 60000));
    writeFile(dir.filePath("broken.jpg"), undecodableJpeg());
    QDir(dir.path()).mkdir("folder.jpg");
    struct Expect {
        QString file;
        QString reason;  // empty: measured
        int width;
    };
    // The list is built from top to bottom and jpegFile writes its file on the way, so the good
    // pictures are on disk before runBatch is called.
    const std::vector<Expect> expected = {
        {jpegFile(dir, "first.jpg", 300, 200), {}, 300},
        {dir.filePath("missing.jpg"), "no such file", 0},
        {dir.filePath("notes.jpg"), "not a JPEG file", 0},
        {dir.filePath("cut.jpg"), "truncated: the JPEG data ends before the picture does", 0},
        {dir.filePath("empty.jpg"), "the file is empty", 0},
        {dir.filePath("huge.jpg"),
         "60000 x 60000 pixels are more than the 1073741824 pixels a picture may have", 0},
        {dir.filePath("broken.jpg"), "the JPEG data cannot be decoded: ", 0},
        {dir.filePath("folder.jpg"), "not a regular file", 0},
        {jpegFile(dir, "refused.jpg", 20, 10), "the work refused it", 0},
        {jpegFile(dir, "last.jpg", 40, 30), {}, 40},
    };
    QStringList files;
    for (const Expect& e : expected)
        files << e.file;

    StandIn standIn;
    std::vector<int> doneSeen;
    std::set<QString> reported;
    BatchSettings settings;
    settings.jobs = 4;
    // The callback appends without a lock, which relies on runBatch making these calls one at a
    // time.
    const std::vector<BatchFileResult> results = runBatch(
        files, useStandIn(standIn), settings, [&](int done, int total, const BatchFileResult& r) {
            doneSeen.push_back(done);
            EXPECT_EQ(total, int(files.size()));
            reported.insert(r.file);
        });

    ASSERT_EQ(results.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const BatchFileResult& r = results[i];
        const Expect& e = expected[i];
        SCOPED_TRACE(e.file.toStdString());
        EXPECT_EQ(r.file, e.file);
        EXPECT_EQ(r.measured, e.reason.isEmpty());
        if (e.reason.isEmpty()) {
            ASSERT_EQ(r.objects.rows.size(), 1u);
            EXPECT_EQ(r.objects.rows[0].picture, e.file);
            EXPECT_EQ(r.objects.rows[0].lengthPx, e.width);
        } else {
            EXPECT_TRUE(r.reason.startsWith(e.reason)) << r.reason.toStdString();
            EXPECT_TRUE(r.objects.rows.empty());
        }
    }
    // Entry 6 is broken.jpg: its expected reason ends in a colon and a space, and the decoder's
    // own words must follow them.
    EXPECT_EQ(results[6].reason.size() > expected[6].reason.size(), true) << "libjpeg's text";
    std::vector<int> inOrder(files.size());
    for (std::size_t i = 0; i < inOrder.size(); ++i)
        inOrder[i] = int(i) + 1;
    // The count must run from 1 to 10 without gap or repeat, whichever file ends first; the files
    // named are compared as a set, since their order is not fixed.
    EXPECT_EQ(doneSeen, inOrder);
    EXPECT_EQ(reported, std::set<QString>(files.begin(), files.end()));
    // Only pictures that decoded whole reached the work.
    EXPECT_EQ(standIn.seen,
              (std::set<QString>{expected[0].file, expected[8].file, expected[9].file}));
}

// The rows stay in the order of the files when the later ones finish first.
TEST(BatchRunner, ResultsInTheOrderGivenWhateverFinishesFirst) {
    QTemporaryDir dir;
    QStringList files;
    // The width carries the index, 16 for the first file up to 23 for the last, so the work can
    // read it back from the picture.
    for (int i = 0; i < 8; ++i)
        files << jpegFile(dir, QStringLiteral("scan%1.jpg").arg(i), 16 + i, 16);
    std::vector<QString> finished;
    std::mutex mutex;
    const MeasurePicture slowFirst = [&](const QString& path, const QImage& picture,
                                         const PictureResolution&) {
        const int i = picture.width() - 16;
        // The first file sleeps 8 x 15 = 120 ms and the last 15 ms, so they tend to finish in
        // reverse.
        std::this_thread::sleep_for(std::chrono::milliseconds((8 - i) * 15));
        {
            std::lock_guard lock(mutex);
            finished.push_back(path);
        }
        PictureObjects objects;
        ObjectRow row;
        row.number = i;
        objects.rows.push_back(row);
        return objects;
    };
    BatchSettings settings;
    // One worker per file: a single worker would finish them in the order given, and the test
    // would show nothing.
    settings.jobs = 8;
    const std::vector<BatchFileResult> results = runBatch(files, slowFirst, settings);
    ASSERT_EQ(results.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(results[std::size_t(i)].file, files[i]);
        ASSERT_TRUE(results[std::size_t(i)].measured)
            << results[std::size_t(i)].reason.toStdString();
        EXPECT_EQ(results[std::size_t(i)].objects.rows.at(0).number, i);
    }
    ASSERT_EQ(finished.size(), 8u);
    EXPECT_NE(finished.front(), files.front()) << "the first file was meant to end last";
}

TEST(BatchRunner, AsManyAtOnceAsThereAreWorkersAndNoMore) {
    QTemporaryDir dir;
    QStringList files;
    // Nine divides evenly by 1 and by 3 workers, so the pictures can enter in full groups with
    // none left waiting out the second.
    for (int i = 0; i < 9; ++i)
        files << jpegFile(dir, QStringLiteral("s%1.jpg").arg(i), 32, 32);
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        StandIn standIn;
        standIn.target = jobs;
        BatchSettings settings;
        settings.jobs = jobs;
        settings.availableMemory = [] { return qint64(-1); };  // unknown: no bound
        const std::vector<BatchFileResult> results = runBatch(files, useStandIn(standIn), settings);
        EXPECT_EQ(standIn.most, jobs);
        for (const BatchFileResult& r : results)
            EXPECT_TRUE(r.measured) << r.reason.toStdString();
    }
}

// Four pictures of 100 x 100 are charged 30 000 bytes each: with 65 000 available two fit at
// once, whatever the workers; a picture that alone needs more fails at once, the rest go on.
TEST(BatchRunner, NeverMorePicturesInFlightThanTheMemoryHolds) {
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << jpegFile(dir, QStringLiteral("s%1.jpg").arg(i), 100, 100);
    // Placed in the middle, so that the files after it show the batch going on. It is charged 200
    // x 200 x 3 = 120 000 bytes, more than the 65 000 available.
    files.insert(2, jpegFile(dir, "large.jpg", 200, 200));
    StandIn standIn;
    standIn.target = 2;
    BatchSettings settings;
    // More workers than the five files, so the memory is what holds the number down.
    settings.jobs = 8;
    int asked = 0;
    settings.availableMemory = [&] {
        ++asked;
        return qint64(65000);
    };
    const std::vector<BatchFileResult> results = runBatch(files, useStandIn(standIn), settings);
    EXPECT_EQ(asked, 1) << "the memory is asked once, before anything is in flight";
    EXPECT_EQ(standIn.most, 2);
    EXPECT_LE(standIn.mostPixels * 3, 65000);
    ASSERT_EQ(results.size(), 5u);
    EXPECT_FALSE(results[2].measured);
    // 120 000 and 65 000 bytes both come out as 1 MiB, so the text rounds part of a MiB up.
    EXPECT_EQ(results[2].reason,
              "200 x 200 pixels need 1 MiB, more than the 1 MiB of memory available");
    EXPECT_EQ(results[2].size, QSize(200, 200));
    for (const std::size_t i : {0u, 1u, 3u, 4u})
        EXPECT_TRUE(results[i].measured) << results[i].reason.toStdString();
    EXPECT_EQ(inFlightBytes(QSize(100, 100), 3), 30000);
}

TEST(BatchRunner, TheHeaderAloneGivesTheSize) {
    QTemporaryDir dir;
    const PictureHeader header = readPictureHeader(jpegFile(dir, "a.jpg", 123, 45));
    EXPECT_EQ(header.size, QSize(123, 45));
    EXPECT_TRUE(header.reason.isEmpty());
    writeFile(dir.filePath("big.jpg"), bombJpegHeader(30000, 30000));
    // 9e8 pixels are within the limit: refused for memory, if at all, not here.
    EXPECT_TRUE(readPictureHeader(dir.filePath("big.jpg")).reason.isEmpty());
    EXPECT_EQ(readPictureHeader(dir.filePath("big.jpg")).size, QSize(30000, 30000));
    EXPECT_GE(defaultJobs(), 1);
}

}  // namespace
