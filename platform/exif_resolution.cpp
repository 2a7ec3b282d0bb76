/*
 * Walks the first directory of a TIFF block and collects two resolutions and their unit. TiffBytes
 * holds the view and its byte order; setOrder must succeed before other reads mean anything, and
 * reads report failure as false. For each entry with a wanted tag, exifResolution calls rational
 * or integer with the entry's offset, and a bad value there ends the whole search with nullopt.
 */
#include "platform/exif_resolution.h"

#include <cstdint>

namespace {

constexpr std::uint16_t kXResolution = 0x011A;
constexpr std::uint16_t kYResolution = 0x011B;
constexpr std::uint16_t kResolutionUnit = 0x0128;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kRational = 5;
// An entry holds the tag at byte 0, the type at 2, the count at 4 and the value or its offset at
// 8.
constexpr qsizetype kEntryBytes = 12;

// The TIFF data in its byte order; every read is checked against the end.
class TiffBytes {
public:
    explicit TiffBytes(QByteArrayView bytes) : bytes_(bytes) {}

    bool setOrder() {
        if (bytes_.size() < 8)
            return false;
        if (bytes_[0] == 'I' && bytes_[1] == 'I')
            bigEndian_ = false;
        else if (bytes_[0] == 'M' && bytes_[1] == 'M')
            bigEndian_ = true;
        else
            return false;
        // Read through u16, so the order must already be set: 42 is 2A 00 after "II" and 00 2A
        // after "MM".
        std::uint16_t magic = 0;
        return u16(2, magic) && magic == 42;
    }

    bool fits(std::uint64_t offset, std::uint64_t count) const {
        // Subtracting instead of adding avoids overflow, and the first test keeps the subtraction
        // from wrapping. With 20 bytes, two fit at offset 18 but not at 19.
        return offset <= std::uint64_t(bytes_.size()) &&
               count <= std::uint64_t(bytes_.size()) - offset;
    }

    bool u16(std::uint64_t offset, std::uint16_t& value) const {
        if (!fits(offset, 2))
            return false;
        // Goes through uint8_t because char may be signed, and a byte such as 0xFF would otherwise
        // spread into the high bits.
        const auto b = [&](std::uint64_t i) { return std::uint16_t(std::uint8_t(bytes_[i])); };
        value = bigEndian_ ? std::uint16_t(b(offset) << 8 | b(offset + 1))
                           : std::uint16_t(b(offset + 1) << 8 | b(offset));
        return true;
    }

    bool u32(std::uint64_t offset, std::uint32_t& value) const {
        std::uint16_t first = 0, second = 0;
        if (!u16(offset, first) || !u16(offset + 2, second))
            return false;
        // 300 is stored as 00 00 01 2C or 2C 01 00 00; the half holding 0x012C comes second in the
        // first case and first in the other.
        value =
            bigEndian_ ? std::uint32_t(first) << 16 | second : std::uint32_t(second) << 16 | first;
        return true;
    }

private:
    QByteArrayView bytes_;
    bool bigEndian_ = false;
};

// An unsigned RATIONAL: its eight bytes always lie at the offset the entry holds.
std::optional<double> rational(const TiffBytes& tiff, std::uint64_t entry) {
    std::uint16_t type = 0;
    std::uint32_t count = 0, offset = 0, numerator = 0, denominator = 0;
    if (!tiff.u16(entry + 2, type) || !tiff.u32(entry + 4, count) || !tiff.u32(entry + 8, offset))
        return std::nullopt;
    // The offset is widened before adding 4, so one near the 32-bit maximum cannot wrap round to
    // the start of the data.
    if (type != kRational || count < 1 || !tiff.u32(offset, numerator) ||
        !tiff.u32(std::uint64_t(offset) + 4, denominator) || denominator == 0 || numerator == 0)
        return std::nullopt;
    return double(numerator) / double(denominator);
}

// A SHORT (or, as some writers have it, a LONG) held in the entry itself.
std::optional<std::uint32_t> integer(const TiffBytes& tiff, std::uint64_t entry) {
    std::uint16_t type = 0, shortValue = 0;
    std::uint32_t count = 0, longValue = 0;
    if (!tiff.u16(entry + 2, type) || !tiff.u32(entry + 4, count) || count < 1)
        return std::nullopt;
    // A SHORT fills only the first two of the four value bytes; read as 32 bits in big-endian
    // data, a 2 would come out as 0x00020000.
    if (type == kShort && tiff.u16(entry + 8, shortValue))
        return shortValue;
    if (type == kLong && tiff.u32(entry + 8, longValue))
        return longValue;
    return std::nullopt;
}

}  // namespace

std::optional<ExifResolution> exifResolution(QByteArrayView bytes) {
    TiffBytes tiff(bytes);
    std::uint32_t directory = 0;
    std::uint16_t entries = 0;
    // An offset below 8 would put the directory inside the header.
    if (!tiff.setOrder() || !tiff.u32(4, directory) || directory < 8 ||
        !tiff.u16(directory, entries))
        return std::nullopt;
    std::optional<double> x, y;
    ExifResolution found;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Entries follow the two-byte entry count: with the directory at 8 they start at 10, 22,
        // 34 and so on.
        const std::uint64_t entry = std::uint64_t(directory) + 2 + i * std::uint64_t(kEntryBytes);
        std::uint16_t tag = 0;
        // A directory that claims more entries than the data holds ends where the data does.
        if (!tiff.fits(entry, kEntryBytes) || !tiff.u16(entry, tag))
            break;
        if (tag == kXResolution) {
            // Assigns and tests in one step; if a tag is repeated, the later valid value replaces
            // the earlier one.
            if (!(x = rational(tiff, entry)))
                return std::nullopt;
        } else if (tag == kYResolution) {
            if (!(y = rational(tiff, entry)))
                return std::nullopt;
        } else if (tag == kResolutionUnit) {
            const std::optional<std::uint32_t> unit = integer(tiff, entry);
            if (!unit || *unit < 1 || *unit > 3)
                return std::nullopt;
            found.unit = static_cast<int>(*unit);
            found.unitStated = true;
        }
    }
    // Reached after an early break too, so a cut-off directory still gives a result if both
    // resolutions came before the cut.
    if (!x || !y)
        return std::nullopt;
    found.x = *x;
    found.y = *y;
    return found;
}
