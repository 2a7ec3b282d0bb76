#include "bitmap/picture_file.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Whether the file at `path` can be read to its end at all: a regular file, no larger than the
// memory free. A device (/dev/zero) never ends, opening a pipe waits for a writer, and a JPEG
// larger than the memory free holds a picture that does not fit either: its pixels take more
// room than their compressed data.
bool isReadableWhole(const QString& path, qint64 available) {
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    return available < 0 || info.size() <= available;
}

QImage whiteBitmap(QSize size) {
    QImage white(size, QImage::Format_RGB888);
    if (!white.isNull())
        white.fill(Qt::white);
    return white;
}

}  // namespace

PictureFile readPictureFile(const QString& path, const std::function<qint64()>& availableMemory) {
    if (!isReadableWhole(path, availableMemory()))
        return {};
    QFile file(path);
    // Unbuffered: libjpeg's source has a block buffer of its own.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return readPictureFile(file, availableMemory);
}

PictureFile readPictureFile(QIODevice& file, const std::function<qint64()>& availableMemory,
                            const DecodeLimits& limits) {
    JpegImageResult jpeg = decodeJpegImage(file, file.size(), availableMemory(), limits);
    switch (jpeg.outcome) {
        case JpegImageResult::Decoded:
            return {true, std::move(jpeg.image), jpeg.resolution};
        case JpegImageResult::Empty:
            return {false, QImage()};  // an empty bitmap: there is no picture to draw into it
        case JpegImageResult::NoHeader:
        case JpegImageResult::Unreadable:
            return {};
        case JpegImageResult::TooLarge:
            return {false, QImage()};
        case JpegImageResult::DecodeFailed:
            break;
    }
    return {false, whiteBitmap(jpeg.headerSize)};
}
