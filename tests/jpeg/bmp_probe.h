#pragma once
// A BMP file taken apart by the tests, field by field at the offsets Windows defines, so that the
// writer is checked against the format rather than against itself.

#include <QByteArray>
#include <QtGlobal>

struct BmpProbe {
    QByteArray bytes;

    quint16 u16(qsizetype at) const;
    quint32 u32(qsizetype at) const;
    qint32 i32(qsizetype at) const { return static_cast<qint32>(u32(at)); }

    // BITMAPFILEHEADER
    QByteArray magic() const { return bytes.left(2); }
    quint32 fileSize() const { return u32(2); }
    quint32 reserved() const { return u32(6); }
    quint32 pixelOffset() const { return u32(10); }
    // BITMAPINFOHEADER
    quint32 infoSize() const { return u32(14); }
    qint32 width() const { return i32(18); }
    qint32 height() const { return i32(22); }
    quint16 planes() const { return u16(26); }
    quint16 bitsPerPixel() const { return u16(28); }
    quint32 compression() const { return u32(30); }
    quint32 imageSize() const { return u32(34); }
    qint32 xPixelsPerMetre() const { return i32(38); }
    qint32 yPixelsPerMetre() const { return i32(42); }
    quint32 coloursUsed() const { return u32(46); }
    quint32 coloursImportant() const { return u32(50); }

    // Bytes from one row to the next: whole pixels rounded up to 4 bytes.
    qsizetype stride() const;
    // Position in `bytes` of pixel (x, y), y counted from the top of the picture.
    qsizetype pixelAt(int x, int y) const;
    // 0xRRGGBB of pixel (x, y), y from the top.
    quint32 rgb(int x, int y) const;
    // The fourth byte of a 32-bit pixel.
    quint8 reservedByte(int x, int y) const;
};
