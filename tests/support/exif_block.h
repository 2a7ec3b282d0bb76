#pragma once
// EXIF blocks written by the tests, field by field, in either byte order: the first image
// directory with the entries asked for, the values that do not fit in an entry after it.

#include <QByteArray>
#include <cstdint>
#include <vector>

class ExifBlock {
public:
    explicit ExifBlock(bool bigEndian) : bigEndian_(bigEndian) {}

    // An unsigned RATIONAL numerator / denominator (8 bytes, stored after the directory).
    ExifBlock& rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
    // A SHORT or LONG held in the entry itself.
    ExifBlock& shortValue(std::uint16_t tag, std::uint16_t value);
    ExifBlock& longValue(std::uint16_t tag, std::uint32_t value);
    // An entry as given: its type, count and the four bytes of its value field.
    ExifBlock& raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                   std::uint32_t valueField);

    // The TIFF data: header ("II*\0" or "MM\0*", directory at 8), the directory, a next-directory
    // offset of 0, then the rationals.
    QByteArray tiff() const;
    // The APP1 marker's data: "Exif\0\0" and the TIFF data.
    QByteArray app1() const;

    // Offset of entry i in tiff(), and of the value of the i-th rational.
    static constexpr int kDirectory = 8;
    static int entryOffset(int i) { return kDirectory + 2 + 12 * i; }

private:
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
        std::uint32_t numerator = 0, denominator = 0;
        bool isRational = false;
    };
    void put16(QByteArray& out, std::uint16_t v) const;
    void put32(QByteArray& out, std::uint32_t v) const;

    bool bigEndian_;
    std::vector<Entry> entries_;
};

// The resolution tags as a scanner writes them: XResolution x/1, YResolution y/1 and, unless 0,
// ResolutionUnit `unit` (2 inch, 3 cm).
QByteArray exifResolutionApp1(bool bigEndian, std::uint32_t x, std::uint32_t y, int unit);
