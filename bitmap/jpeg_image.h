#pragma once
// A JPEG, from its bytes or read from an open file, made into the full-size 24-bit bitmap, with
// a size check that keeps a few bytes claiming an enormous picture from taking the machine's
// memory and a budget of decoding work that keeps a few bytes a scan from taking its time.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "calibration/picture_resolution.h"
#include "platform/jpeg_reader.h"
#include "platform/system_memory.h"  // availableMemoryBytes()

class QIODevice;

// What a decode is held to besides the memory it may take: the most pixels a picture may have
// and the most decoding work (JpegReader::setWorkBudget, setPassLimit). The defaults are the
// program's; the fuzz target holds its small pictures to the same limits scaled down.
struct DecodeLimits {
    qint64 maxPixels = qint64(1) << 30;
    qint64 workBudget = JpegReader::kWorkBudget;
    int passLimit = JpegReader::kMaxPasses;
};

struct JpegImageResult {
    enum Outcome {
        Decoded,
        Empty,         // not a byte to read
        NoHeader,      // the bytes do not begin with a JPEG header
        Unreadable,    // reading the file failed, before or after the header
        TooLarge,      // the header's picture does not fit
        DecodeFailed,  // libjpeg failed on the data, or it needs more work than the budget
    } outcome;
    QSize headerSize;  // from the header (valid for Decoded, TooLarge, DecodeFailed)
    QImage image;      // Decoded: Format_RGB888, header size, all pixels
    QString error;     // libjpeg's text for DecodeFailed
    // Decoded from data that ended before the picture did: the rows past the end are made up.
    bool truncated = false;
    // What the header says of the resolution, read with it (valid once the header was read).
    PictureResolution resolution{};
};

// Reads the header, refuses pictures that do not fit (pictureFits with the memory available now),
// then decodes straight into the scanlines of a QImage::Format_RGB888 image. A truncated file
// decodes (libjpeg fills the rest); a failed QImage allocation counts as TooLarge.
JpegImageResult decodeJpegImage(const QByteArray& data);

// The same with the memory that may be taken given, pictureFits(header size, availableBytes),
// and the decoding work allowed, in blocks (JpegReader::setWorkBudget).
JpegImageResult decodeJpegImage(const QByteArray& data, qint64 availableBytes,
                                qint64 workBudget = JpegReader::kWorkBudget);

// The same for a JPEG read from `file` a block at a time as decoding goes, at most `maxBytes`
// of it (negative: to its end), so that the file's bytes are never held whole.
JpegImageResult decodeJpegImage(QIODevice& file, qint64 maxBytes, qint64 availableBytes,
                                qint64 workBudget = JpegReader::kWorkBudget);

// Both within `limits` instead of the program's.
JpegImageResult decodeJpegImage(const QByteArray& data, qint64 availableBytes,
                                const DecodeLimits& limits);
JpegImageResult decodeJpegImage(QIODevice& file, qint64 maxBytes, qint64 availableBytes,
                                const DecodeLimits& limits);

// The largest picture the program takes, in pixels.
qint64 maxPicturePixels();

// Whether a picture of `size` may be decoded: no more than `maxPixels`, and, unless
// availableBytes is negative (unknown), room within it for the full-size 24-bit bitmap and its
// 32-bit reduced copy.
bool pictureFits(QSize size, qint64 availableBytes, qint64 maxPixels = maxPicturePixels());
