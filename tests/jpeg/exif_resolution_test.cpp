#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/exif_resolution.h"
#include "platform/jpeg_reader.h"
#include "support/jpeg_writer.h"
#include "support/piece_device.h"
#include "tests/support/exif_block.h"
#include "tests/support/printers.h"

namespace {

constexpr std::uint16_t kX = 0x011A, kY = 0x011B, kUnit = 0x0128;

// Writes `value` at `offset` of `bytes` as four bytes of the given order.
void poke32(QByteArray& bytes, int offset, std::uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        bytes[offset + i] = char((value >> shift) & 0xFF);
    }
}

struct ParseCase {
    const char* name;
    std::function<QByteArray()> tiff;
    std::optional<ExifResolution> expected;
};

class ExifParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ExifParsing, ResolutionOrNothing) {
    const ParseCase& c = GetParam();
    const std::optional<ExifResolution> got = exifResolution(c.tiff());
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
        EXPECT_DOUBLE_EQ(got->x, c.expected->x);
        EXPECT_DOUBLE_EQ(got->y, c.expected->y);
        EXPECT_EQ(got->unit, c.expected->unit);
        EXPECT_EQ(got->unitStated, c.expected->unitStated);
    }
}

QByteArray scanner(bool bigEndian, int unit = 2) {
    ExifBlock b(bigEndian);
    b.rational(kX, 2400, 1).rational(kY, 2400, 1);
    if (unit)
        b.shortValue(kUnit, std::uint16_t(unit));
    return b.tiff();
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ExifParsing,
    ::testing::Values(
        ParseCase{"LittleEndianInch", [] { return scanner(false); },
                  ExifResolution{2400, 2400, 2, true}},
        ParseCase{"BigEndianInch", [] { return scanner(true); },
                  ExifResolution{2400, 2400, 2, true}},
        ParseCase{"BigEndianCentimetre", [] { return scanner(true, 3); },
                  ExifResolution{2400, 2400, 3, true}},
        ParseCase{"NoUnitTag", [] { return scanner(false, 0); },
                  ExifResolution{2400, 2400, 2, false}},
        ParseCase{"UnitNone", [] { return scanner(true, 1); }, ExifResolution{2400, 2400, 1, true}},
        // 11811 dots per 10 cm, as some write a cm unit, and a LONG unit.
        ParseCase{"FractionsAndLongUnit",
                  [] {
                      return ExifBlock(false)
                          .longValue(kUnit, 3)
                          .rational(kX, 11811, 100)
                          .rational(kY, 23622, 200)
                          .tiff();
                  },
                  ExifResolution{118.11, 118.11, 3, true}},
        // Other tags around them are passed over.
        ParseCase{"AmongOtherTags",
                  [] {
                      return ExifBlock(true)
                          .raw(0x010F, 2, 4, 0x41424300)
                          .rational(kX, 300, 1)
                          .raw(0x0112, 3, 1, 0x00010000)
                          .rational(kY, 600, 1)
                          .tiff();
                  },
                  ExifResolution{300, 600, 2, false}},
        ParseCase{"OnlyX", [] { return ExifBlock(false).rational(kX, 300, 1).tiff(); },
                  std::nullopt},
        ParseCase{"Empty", [] { return QByteArray(); }, std::nullopt},
        ParseCase{"HeaderOnly", [] { return scanner(false).left(8); }, std::nullopt},
        ParseCase{"NotTiff",
                  [] {
                      QByteArray t = scanner(false);
                      t[0] = 'X';
                      return t;
                  },
                  std::nullopt},
        ParseCase{"WrongMagic",
                  [] {
                      QByteArray t = scanner(true);
                      t[3] = 43;
                      return t;
                  },
                  std::nullopt},
        ParseCase{"DirectoryPastTheEnd",
                  [] {
                      QByteArray t = scanner(false);
                      poke32(t, 4, 0xFFFFFFF0u, false);
                      return t;
                  },
                  std::nullopt},
        ParseCase{"DirectoryInsideTheHeader",
                  [] {
                      QByteArray t = scanner(true);
                      poke32(t, 4, 2, true);
                      return t;
                  },
                  std::nullopt},
        // The count claims 65535 entries: those that are there are read, then the data ends.
        ParseCase{"CountBeyondTheData",
                  [] {
                      QByteArray t = scanner(false);
                      t[8] = char(0xFF);
                      t[9] = char(0xFF);
                      return t;
                  },
                  ExifResolution{2400, 2400, 2, true}},
        ParseCase{"CutInsideTheDirectory", [] { return scanner(true).left(30); }, std::nullopt},
        ParseCase{"CutInsideARational",
                  [] { return scanner(false).left(scanner(false).size() - 3); }, std::nullopt},
        ParseCase{"RationalOffsetPastTheEnd",
                  [] {
                      QByteArray t = scanner(true);
                      poke32(t, ExifBlock::entryOffset(0) + 8, 0xFFFFFFFCu, true);
                      return t;
                  },
                  std::nullopt},
        ParseCase{"ZeroDenominator",
                  [] { return ExifBlock(false).rational(kX, 300, 0).rational(kY, 300, 1).tiff(); },
                  std::nullopt},
        ParseCase{"ZeroResolution",
                  [] { return ExifBlock(true).rational(kX, 0, 1).rational(kY, 0, 1).tiff(); },
                  std::nullopt},
        ParseCase{"ResolutionOfWrongType",
                  [] { return ExifBlock(false).raw(kX, 3, 1, 300).rational(kY, 300, 1).tiff(); },
                  std::nullopt},
        ParseCase{"UnknownUnit", [] { return scanner(false, 7); }, std::nullopt},
        ParseCase{"UnitOfWrongType",
                  [] {
                      return ExifBlock(true)
                          .rational(kX, 300, 1)
                          .rational(kY, 300, 1)
                          .raw(kUnit, 5, 1, 8)
                          .tiff();
                  },
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a valid block, and every byte of it set to 0xFF in turn, is read without fault:
// the sanitizer build checks that nothing is read outside the bytes.
TEST(ExifParsing, EveryCutAndEveryDamagedByteEnds) {
    for (bool bigEndian : {false, true}) {
        const QByteArray whole = scanner(bigEndian);
        for (qsizetype n = 0; n < whole.size(); ++n)
            EXPECT_FALSE(exifResolution(QByteArray(whole.left(n))).has_value()) << n;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            QByteArray damaged = whole;
            damaged[i] = char(0xFF);
            const std::optional<ExifResolution> r = exifResolution(damaged);
            if (r) {
                EXPECT_GT(r->x, 0);
                EXPECT_GT(r->y, 0);
            }
        }
    }
}

// An APP1 marker holding `data`.
QByteArray app1Marker(const QByteArray& data) {
    const int length = int(data.size()) + 2;
    return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + data;
}

// The JFIF density and the first EXIF block, as the reader takes them from the header.
QByteArray smallJpeg(JpegWriting w) {
    w.width = 16;
    w.height = 8;
    return encodeJpeg(w, [](int, unsigned char* row) { std::memset(row, 128, 16 * 3); });
}

TEST(JpegHeaderResolution, JfifDensityAsStated) {
    struct Case {
        int unit, x, y;
    };
    for (const Case c :
         {Case{1, 2400, 2400}, Case{2, 118, 118}, Case{0, 1, 1}, Case{1, 300, 600}}) {
        JpegWriting w;
        w.densityUnit = c.unit;
        w.xDensity = c.x;
        w.yDensity = c.y;
        const QByteArray bytes = smallJpeg(w);
        JpegReader reader(bytes);
        ASSERT_TRUE(reader.readHeader());
        const JpegDensity d = reader.density();
        EXPECT_TRUE(d.jfif);
        EXPECT_EQ(d.unit, c.unit);
        EXPECT_EQ(d.x, c.x);
        EXPECT_EQ(d.y, c.y);
        EXPECT_TRUE(reader.exifTiff().isEmpty());
    }
}

TEST(JpegHeaderResolution, NoJfifMarkerNoDensity) {
    JpegWriting w;
    w.jfif = false;
    w.densityUnit = 1;
    w.xDensity = w.yDensity = 300;
    const QByteArray bytes = smallJpeg(w);
    JpegReader reader(bytes);
    ASSERT_TRUE(reader.readHeader());
    EXPECT_FALSE(reader.density().jfif);
    EXPECT_EQ(reader.density().unit, 0);
}

// The EXIF block is kept whole, also from a file read a few bytes at a time; a second EXIF block
// and an XMP block are passed over, and the picture decodes as before.
TEST(JpegHeaderResolution, FirstExifBlockKept) {
    const QByteArray exif = exifResolutionApp1(true, 600, 600, 2);
    JpegWriting w;
    static const char kXmp[] = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>";
    w.app1 = QByteArray(kXmp, sizeof kXmp - 1);
    QByteArray bytes = smallJpeg(w);
    // Two more APP1 markers right after SOI: the EXIF one, then a second EXIF one.
    bytes.insert(2, app1Marker(exif) + app1Marker(exifResolutionApp1(false, 72, 72, 2)));

    JpegReader fromMemory(bytes);
    ASSERT_TRUE(fromMemory.readHeader());
    EXPECT_EQ(fromMemory.exifTiff(), exif.mid(6));
    std::vector<unsigned char> rows(16 * 3 * 8);
    EXPECT_TRUE(fromMemory.decodeRgb([&](int y) { return rows.data() + y * 16 * 3; }));
    EXPECT_EQ(rows[0], 128);

    PieceDevice file(bytes, 5, -1, bytes.size());
    JpegReader fromFile(file, bytes.size());
    ASSERT_TRUE(fromFile.readHeader());
    EXPECT_EQ(fromFile.exifTiff(), exif.mid(6));
    const std::optional<ExifResolution> r = exifResolution(fromFile.exifTiff());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->x, 600);
}

// Twenty thousand XMP-like markers before the EXIF one and ten thousand EXIF ones after it: the
// first EXIF block is the one kept, and the picture decodes.
TEST(JpegHeaderResolution, ThousandsOfApp1Markers) {
    QByteArray markers;
    // XMP's name with its NUL, then its packet.
    static const char kXmpName[] = "http://ns.adobe.com/xap/1.0/";
    const QByteArray xmp = app1Marker(QByteArray(kXmpName, sizeof kXmpName) + QByteArray(64, 'x'));
    for (int i = 0; i < 20000; ++i)
        markers += xmp;
    const QByteArray exif = exifResolutionApp1(false, 1200, 1200, 2);
    markers += app1Marker(exif);
    const QByteArray later = app1Marker(exifResolutionApp1(true, 72, 72, 2));
    for (int i = 0; i < 10000; ++i)
        markers += later;
    QByteArray bytes = smallJpeg(JpegWriting{});
    bytes.insert(2, markers);

    JpegReader reader(bytes);
    ASSERT_TRUE(reader.readHeader());
    EXPECT_EQ(reader.exifTiff(), exif.mid(6));
    std::vector<unsigned char> rows(16 * 3 * 8);
    EXPECT_TRUE(reader.decodeRgb([&](int y) { return rows.data() + y * 16 * 3; }));
}

// A file that ends inside its EXIF block: the header fails as for any cut header, and nothing
// is read past the data.
TEST(JpegHeaderResolution, FileEndingInsideTheExifBlock) {
    JpegWriting w;
    w.app1 = exifResolutionApp1(false, 300, 300, 2);
    const QByteArray bytes = smallJpeg(w);
    const qsizetype exifAt = bytes.indexOf("Exif");
    ASSERT_GT(exifAt, 0);
    const QByteArray cut = bytes.left(exifAt + 20);
    JpegReader reader(cut);
    EXPECT_FALSE(reader.readHeader());
}

}  // namespace
