// "Load Picture" from any file bytes, as the program reads the file it is given: a block at a
// time while it decodes, no further than the size the file had when it was opened, into the
// full-size 24-bit bitmap within the program's limits scaled down to small pictures
// (readPictureFile, fuzz_limits.h);
// then the reduced copy that fits 1000 x 650. The same bytes decoded from memory, as the target
// once came in, must give the same picture. Some inputs stand for a file that has grown since it
// was opened: what came after is never read, and the picture is that of the bytes before. The
// memory a decode may take is a fixed budget here instead of what the machine has free, and
// every allocation is counted: a decode whose peak exceeds the budget (a decompression bomb let
// through) fails even where the machine would have had room.

#include <sanitizer/allocator_interface.h>
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QSize>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bitmap/jpeg_image.h"
#include "bitmap/picture_file.h"
#include "bitmap/reduction.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_limits.h"
#include "support/piece_device.h"

namespace {

// What a decode takes besides the bitmaps and libjpeg's coefficient store, which the budget holds:
// libjpeg's tables, the copies of the input and the like, under 100 KB; and libjpeg's row
// buffers, some 90 bytes a column of the picture (about 6 MB for the widest, 65500). Each with
// room to spare, yet small beside the bitmaps of the largest picture (1.8 MB), so that a picture
// let through past the budget is seen.
constexpr qint64 kSlackBytes = qint64(256) << 10;
constexpr qint64 kSlackBytesPerColumn = 128;

std::atomic<qint64> liveBytes{0};
std::atomic<qint64> peakBytes{0};

void countMalloc(const volatile void*, std::size_t size) {
    const qint64 live = liveBytes += static_cast<qint64>(size);
    qint64 peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
}

void countFree(const volatile void* pointer) {
    liveBytes -= static_cast<qint64>(__sanitizer_get_allocated_size(const_cast<void*>(pointer)));
}

void checkReducedCopy(const QImage& full) {
    const QSize size = reducedSize(full.width(), full.height());
    FUZZ_CHECK(size.width() <= full.width() && size.height() <= full.height());
    if (full.width() <= 1000 && full.height() <= 650) {
        FUZZ_CHECK(size == full.size());
    } else {
        FUZZ_CHECK(size.width() <= 1000 && size.height() <= 650);
    }

    const QImage reduced = stretchNearest(full, size);
    if (size.isEmpty()) {
        FUZZ_CHECK(reduced.isNull());
        return;
    }
    FUZZ_CHECK(reduced.size() == size);
    FUZZ_CHECK(reduced.format() == QImage::Format_RGB32);
    // Corners and centre: each the colour of the source pixel it stands for.
    for (const QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1),
                           QPoint(size.width() / 2, size.height() / 2)}) {
        const int sx = static_cast<int>(qint64(p.x()) * full.width() / size.width());
        const int sy = static_cast<int>(qint64(p.y()) * full.height() / size.height());
        FUZZ_CHECK((reduced.pixel(p) & 0xffffff) == (full.pixel(sx, sy) & 0xffffff));
    }
}

// What a decode gave, without its picture, so that two decodes can be compared without holding
// two pictures at once.
struct Decode {
    JpegImageResult::Outcome outcome;
    QSize headerSize;
    size_t pixels;  // a hash of every row
    bool operator==(const Decode&) const = default;
};

size_t hashRows(const QImage& image) {
    size_t pixels = 0;
    for (int y = 0; y < image.height(); ++y)
        pixels = qHashBits(image.constScanLine(y), size_t(image.width()) * 3, pixels);
    return pixels;
}

Decode checkDecode(const QByteArray& bytes, const JpegImageResult& result) {
    switch (result.outcome) {
        case JpegImageResult::Empty:
            FUZZ_CHECK(bytes.isEmpty());
            FUZZ_CHECK(result.image.isNull());
            break;
        case JpegImageResult::NoHeader:
            FUZZ_CHECK(!bytes.isEmpty());
            FUZZ_CHECK(result.image.isNull());
            break;
        case JpegImageResult::Unreadable:
            FUZZ_CHECK(false);  // bytes in memory cannot fail to read
            break;
        case JpegImageResult::TooLarge:
            FUZZ_CHECK(result.image.isNull());
            FUZZ_CHECK(!pictureFits(result.headerSize, kFuzzMemoryBytes, kFuzzLimits.maxPixels));
            break;
        case JpegImageResult::DecodeFailed:
            FUZZ_CHECK(result.image.isNull());
            FUZZ_CHECK(!result.error.isEmpty());
            break;
        case JpegImageResult::Decoded:
            FUZZ_CHECK(pictureFits(result.headerSize, kFuzzMemoryBytes, kFuzzLimits.maxPixels));
            FUZZ_CHECK(result.image.size() == result.headerSize);
            FUZZ_CHECK(result.image.format() == QImage::Format_RGB888);
            checkReducedCopy(result.image);
            break;
    }
    return {result.outcome, result.headerSize, hashRows(result.image)};
}

// What "Load Picture" leaves after a decode that came out as `decoded`: the picture shown, or
// none, and the full-size picture kept, replaced by an empty one, or white of the header's size.
void checkLoad(const PictureFile& load, const Decode& decoded) {
    switch (decoded.outcome) {
        case JpegImageResult::Decoded:
            FUZZ_CHECK(load.loaded);
            FUZZ_CHECK(load.bitmap && load.bitmap->size() == decoded.headerSize);
            FUZZ_CHECK(load.bitmap->format() == QImage::Format_RGB888);
            FUZZ_CHECK(hashRows(*load.bitmap) == decoded.pixels);
            return;
        case JpegImageResult::NoHeader:
        case JpegImageResult::Unreadable:
            FUZZ_CHECK(!load.loaded && !load.bitmap);
            return;
        case JpegImageResult::Empty:
        case JpegImageResult::TooLarge:
            FUZZ_CHECK(!load.loaded && load.bitmap && load.bitmap->isNull());
            return;
        case JpegImageResult::DecodeFailed:
            FUZZ_CHECK(!load.loaded && load.bitmap && load.bitmap->size() == decoded.headerSize);
            for (int y = 0; y < load.bitmap->height(); ++y) {
                const uchar* row = load.bitmap->constScanLine(y);
                FUZZ_CHECK(std::all_of(row, row + qsizetype(load.bitmap->width()) * 3,
                                       [](uchar b) { return b == 0xFF; }));
            }
            return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __sanitizer_install_malloc_and_free_hooks(countMalloc, countFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // One input in three is a file that has grown since it was opened by up to 996 bytes.
    const qint64 grown = size % 3 == 1 ? qint64(size % 997) : 0;
    const qint64 atOpen = std::max<qint64>(0, qint64(size) - grown);
    const qint64 before = liveBytes.load();
    peakBytes = before;
    const QByteArray opened = bytes.left(atOpen);
    const Decode fromMemory =
        checkDecode(opened, decodeJpegImage(opened, kFuzzMemoryBytes, kFuzzLimits));
    // The file read in pieces that vary with the input, as the program reads it.
    PieceDevice file(bytes, 1 + qint64(size % 4099), -1, atOpen);
    {
        const PictureFile load = readPictureFile(
            file, [] { return kFuzzMemoryBytes; }, kFuzzLimits);
        checkLoad(load, fromMemory);
    }
    FUZZ_CHECK(file.offset() <= atOpen);
    const qint64 taken = peakBytes.load() - before;
    const qint64 slack = kSlackBytes + kSlackBytesPerColumn * fromMemory.headerSize.width();
    if (taken > kFuzzMemoryBytes + slack) {
        std::fprintf(stderr,
                     "decoding took %lld KiB at its peak; its budget was %lld KiB and %lld KiB "
                     "beside it\n",
                     static_cast<long long>(taken >> 10),
                     static_cast<long long>(kFuzzMemoryBytes >> 10),
                     static_cast<long long>(slack >> 10));
        std::abort();
    }
    return 0;
}
