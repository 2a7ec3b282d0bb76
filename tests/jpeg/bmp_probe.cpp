/*
 * Picks integers out of `bytes` as little-endian values at unaligned offsets and works out pixel
 * positions from the header fields; callers must keep every offset inside the array.
 */
#include "tests/jpeg/bmp_probe.h"

#include <QtEndian>

quint16 BmpProbe::u16(qsizetype at) const {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 BmpProbe::u32(qsizetype at) const {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

qsizetype BmpProbe::stride() const {
    const qsizetype bits = qsizetype(width()) * bitsPerPixel();
    // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, 3 words, 12 bytes.
    return (bits + 31) / 32 * 4;
}

qsizetype BmpProbe::pixelAt(int x, int y) const {
    // A positive height stores the bottom row first.
    const qsizetype row = height() > 0 ? height() - 1 - y : y;
    return pixelOffset() + row * stride() + qsizetype(x) * (bitsPerPixel() / 8);
}

quint32 BmpProbe::rgb(int x, int y) const {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + pixelAt(x, y));
    return quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}

quint8 BmpProbe::reservedByte(int x, int y) const {
    return static_cast<quint8>(bytes[pixelAt(x, y) + 3]);
}
