/*
 * Collects directory entries and writes them out as a TIFF block in the chosen byte order. The
 * adding methods append to one list and return the block, so calls can be chained; nothing is laid
 * out until tiff() runs, because where the rationals go depends on the number of entries. app1()
 * puts the EXIF signature in front.
 */
#include "tests/support/exif_block.h"

ExifBlock& ExifBlock::rational(std::uint16_t tag, std::uint32_t numerator,
                               std::uint32_t denominator) {
    // Type 5 is RATIONAL. The value stays 0 here: tiff() writes an offset in its place.
    Entry e{tag, 5, 1, 0, numerator, denominator, true};
    entries_.push_back(e);
    return *this;
}

ExifBlock& ExifBlock::shortValue(std::uint16_t tag, std::uint16_t value) {
    // A SHORT sits in the first two bytes of the value field, in the file's byte order.
    const std::uint32_t field = bigEndian_ ? std::uint32_t(value) << 16 : value;
    // A value of 3 becomes 00 03 00 00 in big-endian order and 03 00 00 00 in little-endian.
    return raw(tag, 3, 1, field);
}

ExifBlock& ExifBlock::longValue(std::uint16_t tag, std::uint32_t value) {
    return raw(tag, 4, 1, value);
}

ExifBlock& ExifBlock::raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                          std::uint32_t valueField) {
    entries_.push_back(Entry{tag, type, count, valueField});
    return *this;
}

void ExifBlock::put16(QByteArray& out, std::uint16_t v) const {
    if (bigEndian_) {
        out.append(char(v >> 8)).append(char(v & 0xFF));
    } else {
        out.append(char(v & 0xFF)).append(char(v >> 8));
    }
}

void ExifBlock::put32(QByteArray& out, std::uint32_t v) const {
    if (bigEndian_) {
        put16(out, std::uint16_t(v >> 16));
        put16(out, std::uint16_t(v & 0xFFFF));
    } else {
        put16(out, std::uint16_t(v & 0xFFFF));
        put16(out, std::uint16_t(v >> 16));
    }
}

QByteArray ExifBlock::tiff() const {
    QByteArray out = bigEndian_ ? QByteArray("MM") : QByteArray("II");
    put16(out, 42);
    put32(out, kDirectory);
    put16(out, std::uint16_t(entries_.size()));
    // The first byte after the directory and its four-byte next offset: with three entries 8 + 2 +
    // 36 + 4 = 50.
    std::uint32_t nextValue = std::uint32_t(entryOffset(int(entries_.size())) + 4);
    for (const Entry& e : entries_) {
        put16(out, e.tag);
        put16(out, e.type);
        put32(out, e.count);
        if (e.isRational) {
            put32(out, nextValue);
            nextValue += 8;
        } else {
            // The value field's bytes are laid down as given: a SHORT was placed by shortValue.
            put32(out, e.value);
        }
    }
    put32(out, 0);
    // Must go through the entries in the same order as above, or the offsets already written would
    // point at other rationals.
    for (const Entry& e : entries_) {
        if (e.isRational) {
            put32(out, e.numerator);
            put32(out, e.denominator);
        }
    }
    return out;
}

QByteArray ExifBlock::app1() const {
    // The explicit 6 keeps both zero bytes, at which a plain C string would end.
    return QByteArray("Exif\0\0", 6) + tiff();
}

QByteArray exifResolutionApp1(bool bigEndian, std::uint32_t x, std::uint32_t y, int unit) {
    ExifBlock block(bigEndian);
    // TIFF wants ascending tags and tiff() does not sort, so the order of these calls matters.
    block.rational(0x011A, x, 1).rational(0x011B, y, 1);
    if (unit != 0)
        block.shortValue(0x0128, std::uint16_t(unit));
    return block.app1();
}
