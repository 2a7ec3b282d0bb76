/*
 * Checks, decodes and measures a list of JPEG files on a pool of threads within a memory budget.
 * The calling thread reads each header in turn, fails what cannot be measured, and queues the rest
 * once a worker and enough budget are free. Workers take files from the queue, decode and measure
 * them outside the lock, then give their charge back, which lets the next file in. One mutex
 * guards the queue, the counters and the progress calls, while each result has its own slot in a
 * vector that is never resized.
 */
#include "batch/batch_runner.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "bitmap/jpeg_image.h"
#include "bitmap/reduction.h"
#include "platform/error.h"
#include "platform/jpeg_reader.h"

namespace {

// Rounds up, so that 1 byte shows as 1 and 1048577 bytes as 2.
QString mebibytes(qint64 bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

// Opens `path` for reading as the decoder reads it, or says why it cannot be.
QString openForReading(const QString& path, QFile& file) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    // A device never ends and opening a pipe waits for a writer.
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("cannot be opened: ") + file.errorString();
    return {};
}

// An empty string means the picture can be used. A decoded picture still fails when its data was
// cut short, which is why that case leaves the switch instead of returning.
QString decodeFailure(const JpegImageResult& jpeg) {
    switch (jpeg.outcome) {
        case JpegImageResult::Decoded:
            break;
        case JpegImageResult::Empty:
            return QStringLiteral("the file is empty");
        case JpegImageResult::NoHeader:
            return QStringLiteral("not a JPEG file");
        case JpegImageResult::Unreadable:
            return QStringLiteral("cannot be read: ") + jpeg.error;
        case JpegImageResult::TooLarge:
            return QStringLiteral("%1 x %2 pixels do not fit in the memory available")
                .arg(jpeg.headerSize.width())
                .arg(jpeg.headerSize.height());
        case JpegImageResult::DecodeFailed:
            return QStringLiteral("the JPEG data cannot be decoded: ") + jpeg.error;
    }
    if (jpeg.truncated)
        return QStringLiteral("truncated: the JPEG data ends before the picture does");
    return {};
}

// Decodes the file and runs the work on it, within `headroom` bytes for the decoder.
void measureFile(const QString& path, const MeasurePicture& measure, qint64 headroom,
                 BatchFileResult& result) {
    QFile file(path);
    result.reason = openForReading(path, file);
    if (!result.reason.isEmpty())
        return;
    // The decoder weighs a picture with the reduced copy the windows make; no copy is made here.
    qint64 available = headroom;
    // A negative headroom means no bound and must stay negative: adding to it would turn it into a
    // real limit. Otherwise the reduced copy's 4 bytes per pixel are added, 3,200,000 for 1000 x
    // 800, to make up for a copy the decoder counts but nobody makes here.
    if (available >= 0) {
        const QSize reduced = reducedSize(result.size.width(), result.size.height());
        available += qint64(reduced.width()) * reduced.height() * 4;
    }
    JpegImageResult jpeg = decodeJpegImage(file, file.size(), available);
    file.close();
    result.reason = decodeFailure(jpeg);
    if (!result.reason.isEmpty())
        return;
    // Exceptions must end here, since one that left a worker thread would terminate the program.
    // `measured` is set only after the work has returned, so a throw leaves it false with the
    // reason filled in.
    try {
        result.objects = measure(path, jpeg.image, jpeg.resolution);
        result.measured = true;
    } catch (const Error& e) {
        result.reason = e.message();
    } catch (const std::exception& e) {
        result.reason = QString::fromLocal8Bit(e.what());
    }
}

}  // namespace

// hardware_concurrency may return 0 when the number is unknown; one worker is used then.
int defaultJobs() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

qint64 inFlightBytes(QSize size, qint64 bytesPerPixel) {
    // Widened before multiplying: 30000 x 30000 pixels at 3 bytes make 2,700,000,000, more than a
    // 32-bit int holds.
    return qint64(size.width()) * size.height() * bytesPerPixel;
}

PictureHeader readPictureHeader(const QString& path) {
    QFile file(path);
    const QString unopened = openForReading(path, file);
    if (!unopened.isEmpty())
        return {{}, unopened};
    JpegReader reader(file, file.size());
    if (!reader.readHeader()) {
        // A failed read and an empty source are asked about first, as either would otherwise be
        // reported as not being a JPEG.
        if (reader.readFailed())
            return {{}, QStringLiteral("cannot be read: ") + reader.errorText()};
        if (reader.sourceWasEmpty())
            return {{}, QStringLiteral("the file is empty")};
        return {{}, QStringLiteral("not a JPEG file")};
    }
    const QSize size(reader.width(), reader.height());
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > maxPicturePixels()) {
        // The size goes back with the reason, so the result still shows how large the refused
        // picture is.
        return {size,
                QStringLiteral("%1 x %2 pixels are more than the %3 pixels a picture may have")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(maxPicturePixels())};
    }
    return {size, {}};
}

std::vector<BatchFileResult> runBatch(const QStringList& files, const MeasurePicture& measure,
                                      const BatchSettings& settings,
                                      const BatchProgress& progress) {
    const int total = int(files.size());
    std::vector<BatchFileResult> results(files.size());
    const qint64 budget = settings.availableMemory ? settings.availableMemory() : -1;
    // No more workers than files, but at least one: 8 jobs for 3 files start 3 threads, and an
    // empty list starts one that ends once closing is set.
    const int workers = std::clamp(settings.jobs, 1, std::max(1, total));

    struct Admitted {
        int index;
        qint64 cost;
        qint64 headroom;
    };
    std::mutex mutex;
    std::condition_variable slotFreed;
    std::condition_variable workQueued;
    std::deque<Admitted> queue;
    int inFlight = 0;
    qint64 reserved = 0;
    int done = 0;
    bool closing = false;

    // Under the mutex: one file has ended.
    const auto ended = [&](int index) {
        ++done;
        if (progress)
            progress(done, total, results[std::size_t(index)]);
    };

    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (;;) {
                Admitted job;
                {
                    std::unique_lock lock(mutex);
                    workQueued.wait(lock, [&] { return closing || !queue.empty(); });
                    // Closing alone does not end a worker: files still queued are taken first.
                    if (queue.empty())
                        return;
                    job = queue.front();
                    queue.pop_front();
                }
                BatchFileResult& result = results[std::size_t(job.index)];
                const auto start = std::chrono::steady_clock::now();
                // Runs without the lock, so pictures are measured side by side. The bitmap belongs
                // to this call and is gone when it returns, before the charge is given back below.
                measureFile(result.file, measure, job.headroom, result);
                result.seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::lock_guard lock(mutex);
                --inFlight;
                reserved -= job.cost;
                ended(job.index);
                slotFreed.notify_all();
            }
        });
    }

    for (int i = 0; i < total; ++i) {
        BatchFileResult& result = results[std::size_t(i)];
        result.file = files[i];
        const PictureHeader header = readPictureHeader(result.file);
        result.size = header.size;
        result.reason = header.reason;
        const qint64 cost = inFlightBytes(header.size, settings.bytesPerPixel);
        // The reason is tested first because an unread header leaves a size of -1 x -1, whose cost
        // means nothing. A cost equal to the budget is still admitted.
        if (result.reason.isEmpty() && budget >= 0 && cost > budget) {
            result.reason =
                QStringLiteral(
                    "%1 x %2 pixels need %3 MiB, more than the %4 MiB of memory available")
                    .arg(header.size.width())
                    .arg(header.size.height())
                    .arg(mebibytes(cost), mebibytes(budget));
        }
        std::unique_lock lock(mutex);
        if (!result.reason.isEmpty()) {
            ended(i);
            continue;
        }
        // Cannot wait for ever on the budget: a file costing more than all of it has failed above,
        // and with nothing in flight `reserved` is 0. Files are admitted strictly in order, so a
        // large one holds back smaller ones behind it.
        slotFreed.wait(
            lock, [&] { return inFlight < workers && (budget < 0 || reserved + cost <= budget); });
        ++inFlight;
        reserved += cost;
        // The headroom is the budget less what the other pictures are charged, this one's own
        // share included: with a budget of 1000, 300 reserved by others and a cost of 200, it is
        // 700.
        queue.push_back({i, cost, budget < 0 ? -1 : budget - (reserved - cost)});
        workQueued.notify_one();
    }
    {
        // Set under the mutex, or a worker between testing its condition and falling asleep could
        // miss the wake-up and never be joined.
        std::lock_guard lock(mutex);
        closing = true;
    }
    workQueued.notify_all();
    // The workers use this function's locals by reference, so they must all have ended before it
    // returns.
    for (std::thread& t : pool)
        t.join();
    return results;
}
