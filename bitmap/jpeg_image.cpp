#include "bitmap/jpeg_image.h"

#include <algorithm>

#include "bitmap/reduction.h"
#include "platform/exif_resolution.h"
#include "platform/system_memory.h"

namespace {

// The full-size 24-bit bitmap and its 32-bit reduced copy, for a size of at most
// maxPicturePixels().
qint64 pictureBytes(QSize size) {
    const qint64 width = size.width();
    const qint64 height = size.height();
    // QImage pads every row to 4 bytes.
    const qint64 fullBytes = (width * 3 + 3) / 4 * 4 * height;
    const QSize reduced = reducedSize(size.width(), size.height());
    const qint64 reducedBytes = qint64(reduced.width()) * reduced.height() * 4;
    return fullBytes + reducedBytes;
}

// Everything after the choice of source.
JpegImageResult decodeWith(JpegReader& reader, qint64 availableBytes, const DecodeLimits& limits) {
    JpegImageResult result{JpegImageResult::NoHeader, {}, {}, {}, false};
    if (!reader.readHeader()) {
        if (reader.readFailed())
            result.outcome = JpegImageResult::Unreadable;
        else if (reader.sourceWasEmpty())
            result.outcome = JpegImageResult::Empty;
        return result;
    }
    result.headerSize = QSize(reader.width(), reader.height());
    result.resolution = statedResolution(reader.density(), exifResolution(reader.exifTiff()));
    // Decided before anything is allocated: a few bytes may claim 65000 x 65000 pixels.
    if (!pictureFits(result.headerSize, availableBytes, limits.maxPixels)) {
        result.outcome = JpegImageResult::TooLarge;
        return result;
    }
    // What the bitmaps leave is all libjpeg may take: a progressive file needs a coefficient store
    // as large as the picture again, which a header that fits says nothing about. At least one
    // byte, as libjpeg reads 0 as "no limit".
    if (availableBytes >= 0) {
        reader.setMemoryLimit(
            std::max<qint64>(1, availableBytes - pictureBytes(result.headerSize)));
    }
    reader.setWorkBudget(limits.workBudget);
    reader.setPassLimit(limits.passLimit);
    QImage image(result.headerSize, QImage::Format_RGB888);
    if (image.isNull()) {
        result.outcome = JpegImageResult::TooLarge;
        return result;
    }
    // libjpeg writes every row in place, so the image needs no fill beforehand.
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    if (!reader.decodeRgb([&](int y) { return bits + y * bytesPerLine; })) {
        result.outcome =
            reader.readFailed() ? JpegImageResult::Unreadable : JpegImageResult::DecodeFailed;
        result.error = reader.errorText();
        return result;
    }
    result.outcome = JpegImageResult::Decoded;
    result.image = std::move(image);
    result.truncated = reader.dataEndedEarly();
    return result;
}

}  // namespace

qint64 maxPicturePixels() {
    return DecodeLimits{}.maxPixels;
}

bool pictureFits(QSize size, qint64 availableBytes, qint64 maxPixels) {
    const qint64 width = size.width();
    const qint64 height = size.height();
    if (width < 0 || height < 0 || width * height > maxPixels) {
        return false;
    }
    return availableBytes < 0 || pictureBytes(size) <= availableBytes;
}

JpegImageResult decodeJpegImage(const QByteArray& data) {
    return decodeJpegImage(data, availableMemoryBytes());
}

JpegImageResult decodeJpegImage(const QByteArray& data, qint64 availableBytes, qint64 workBudget) {
    DecodeLimits limits;
    limits.workBudget = workBudget;
    return decodeJpegImage(data, availableBytes, limits);
}

JpegImageResult decodeJpegImage(QIODevice& file, qint64 maxBytes, qint64 availableBytes,
                                qint64 workBudget) {
    DecodeLimits limits;
    limits.workBudget = workBudget;
    return decodeJpegImage(file, maxBytes, availableBytes, limits);
}

JpegImageResult decodeJpegImage(const QByteArray& data, qint64 availableBytes,
                                const DecodeLimits& limits) {
    JpegReader reader(data);
    return decodeWith(reader, availableBytes, limits);
}

JpegImageResult decodeJpegImage(QIODevice& file, qint64 maxBytes, qint64 availableBytes,
                                const DecodeLimits& limits) {
    JpegReader reader(file, maxBytes);
    return decodeWith(reader, availableBytes, limits);
}
