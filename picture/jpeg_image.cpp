#include "picture/jpeg_image.h"

#include <QFile>
#include <algorithm>

#include "picture/reduction.h"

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
JpegImageResult decodeWith(JpegReader& reader, qint64 availableBytes, qint64 workBudget) {
    JpegImageResult result{JpegImageResult::NoHeader, {}, {}, {}};
    if (!reader.readHeader()) {
        if (reader.readFailed())
            result.outcome = JpegImageResult::Unreadable;
        else if (reader.sourceWasEmpty())
            result.outcome = JpegImageResult::Empty;
        return result;
    }
    result.headerSize = QSize(reader.width(), reader.height());
    // Decided before anything is allocated: a few bytes may claim 65000 x 65000 pixels.
    if (!pictureFits(result.headerSize, availableBytes)) {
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
    reader.setWorkBudget(workBudget);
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
    return result;
}

}  // namespace

qint64 maxPicturePixels() {
    return qint64(1) << 30;
}

bool pictureFits(QSize size, qint64 availableBytes) {
    const qint64 width = size.width();
    const qint64 height = size.height();
    if (width < 0 || height < 0 || width * height > maxPicturePixels()) {
        return false;
    }
    return availableBytes < 0 || pictureBytes(size) <= availableBytes;
}

qint64 availableMemoryBytes() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    // /proc files claim a size of 0, so atEnd() cannot be trusted; readAll() reads to the end.
    const QList<QByteArray> lines = meminfo.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("MemAvailable:")) {
            continue;
        }
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const qint64 kib = fields.size() >= 2 ? fields[1].toLongLong(&ok) : 0;
        return ok ? kib * 1024 : -1;
    }
    return -1;
}

JpegImageResult decodeJpegImage(const QByteArray& data) {
    return decodeJpegImage(data, availableMemoryBytes());
}

JpegImageResult decodeJpegImage(const QByteArray& data, qint64 availableBytes, qint64 workBudget) {
    JpegReader reader(data);
    return decodeWith(reader, availableBytes, workBudget);
}

JpegImageResult decodeJpegImage(QIODevice& file, qint64 maxBytes, qint64 availableBytes,
                                qint64 workBudget) {
    JpegReader reader(file, maxBytes);
    return decodeWith(reader, availableBytes, workBudget);
}
