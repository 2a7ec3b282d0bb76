#include "picture/picture_file.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Whether the file at `path` can be read to its end at all: a regular file, no larger than the
// memory free. A device (/dev/zero) never ends, opening a pipe waits for a writer, and reading a
// file larger than the memory would take all of it before failing.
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
    QFile file(path);
    if (!isReadableWhole(path, availableMemory()) || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    if (data.isEmpty())
        return {false, QImage()};  // an empty bitmap: there is no picture to draw into it

    JpegImageResult jpeg = decodeJpegImage(data, availableMemory());
    switch (jpeg.outcome) {
        case JpegImageResult::Decoded:
            return {true, std::move(jpeg.image)};
        case JpegImageResult::NoHeader:
            return {};
        case JpegImageResult::TooLarge:
            return {false, QImage()};
        case JpegImageResult::DecodeFailed:
            break;
    }
    return {false, whiteBitmap(jpeg.headerSize)};
}
