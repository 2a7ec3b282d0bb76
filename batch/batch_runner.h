#pragma once
// Measures many picture files without a window: each file decoded and handed to the work it is
// measured with, on several workers at once, never more pictures in flight than the memory
// available holds, every file's outcome kept in the order the files were given, whatever order
// they finish in. A file that cannot be measured is reported with its reason and the others go
// on.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "calibration/picture_resolution.h"
#include "files/object_row.h"
#include "platform/system_memory.h"

// What the work on one picture gives: its objects and, where asked for, a vignette per object
// (PNG bytes; empty for an object without one). `vignettes` is empty or as long as `rows`.
struct PictureObjects {
    std::vector<ObjectRow> rows;
    std::vector<QByteArray> vignettes;
};

// The work on one decoded picture (`path` as given, `picture` the full-size RGB888 bitmap, valid
// for the call only, `resolution` what its file states of its resolution). Runs on a worker
// thread, several at once on different pictures. Throws Error (or any std::exception) for a
// picture it cannot measure: that file fails with the message as its reason.
using MeasurePicture = std::function<PictureObjects(const QString& path, const QImage& picture,
                                                    const PictureResolution& resolution)>;

struct BatchFileResult {
    QString file;  // as given
    bool measured = false;
    QString reason;  // why it was not measured
    QSize size;      // from the header, where it was read
    PictureObjects objects;
    double seconds = 0;  // decoding and measuring
};

struct BatchSettings {
    int jobs = 1;  // workers; at least 1
    // What a picture in flight takes, per pixel: its 24-bit bitmap (the decoder's own buffers and
    // the work's are the rest of the memory available).
    qint64 bytesPerPixel = 3;
    // The memory the run may fill, asked once when it starts; negative: unknown, no bound.
    std::function<qint64()> availableMemory = availableMemoryBytes;
};

// Called once per file as it ends, from the thread it ended on, one call at a time: how many
// have ended so far (this one included), of how many.
using BatchProgress = std::function<void(int done, int total, const BatchFileResult& result)>;

// The workers the command line uses without --jobs: one per core.
int defaultJobs();

// What a picture of `size` is charged while in flight: bytesPerPixel per pixel.
qint64 inFlightBytes(QSize size, qint64 bytesPerPixel);

// The size in a file's JPEG header, read without decoding, or why the file cannot be measured:
// it cannot be opened or read (the system's reason), it is no regular file, it is empty, it is
// no JPEG, or its picture has more pixels than the program takes.
struct PictureHeader {
    QSize size;
    QString reason;  // empty when the size was read and is within the limit
};
PictureHeader readPictureHeader(const QString& path);

// Measures every file of `files` with `measure`, on settings.jobs workers. A file is admitted
// once its header is read, in the order given: when a worker is free and the pictures in flight
// with it are charged no more than the memory available (a file that alone needs more fails
// at once). A file fails with its reason when its header or its data cannot be read, when it
// is truncated (libjpeg would make up the missing rows), when it does not decode, or when the
// work throws. Returns one result per file, in the order of `files`.
std::vector<BatchFileResult> runBatch(const QStringList& files, const MeasurePicture& measure,
                                      const BatchSettings& settings,
                                      const BatchProgress& progress = {});
