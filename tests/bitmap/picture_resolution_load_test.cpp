/*
 * Writes small JPEGs with chosen resolution markers into a temporary directory, reads them back
 * with readPictureFile and checks the picture and the resolution that comes with it. A case is a
 * function that edits a JpegWriting before it is encoded; what the reader returns is held against
 * the verdict, source and dpi of the case. A last test cuts a file off inside its frame header,
 * where a failed load must offer no resolution.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <functional>

#include "bitmap/picture_file.h"
#include "support/jpeg_writer.h"
#include "tests/support/exif_block.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

namespace {

using Verdict = PictureResolution::Verdict;
using Source = PictureResolution::Source;

struct LoadCase {
    const char* name;
    std::function<void(JpegWriting&)> state;  // what the file says of its resolution
    Verdict verdict;
    Source source;
    // 0 where no usable unit is stated. Dots per centimetre count times 2.54, so 118 per cm is
    // expected as 299.72.
    double dpi;  // as the file states it, in dots per inch
};

class ResolutionOfALoad : public ::testing::TestWithParam<LoadCase> {};

// The file written with libjpeg as a scanner writes it, loaded as "Load Picture" loads it: the
// picture decodes as ever, and its resolution comes with it.
TEST_P(ResolutionOfALoad, ComesWithThePicture) {
    const LoadCase& c = GetParam();
    JpegWriting w;
    w.width = 40;
    w.height = 24;
    c.state(w);
    // Deletes the directory when it goes out of scope, so it has to outlive the read below.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("scan.jpg"));
    writeFile(path, encodeJpeg(w, [](int y, unsigned char* row) {
                  // Three bytes for each of the 40 pixels, which must agree with w.width. The
                  // values run from 40 in row 0 to 132 in row 23 and so fit a byte.
                  std::memset(row, 40 + 4 * y, 40 * 3);
              }));

    const PictureFile file = readPictureFile(path);

    ASSERT_TRUE(file.loaded);
    ASSERT_TRUE(file.bitmap.has_value());
    EXPECT_EQ(file.bitmap->size(), QSize(40, 24));
    EXPECT_EQ(file.resolution.verdict, c.verdict);
    EXPECT_EQ(file.resolution.source, c.source);
    EXPECT_NEAR(file.resolution.dpi(), c.dpi, 1e-9);
}

// Units are JFIF's codes: 1 for dots per inch, 2 for dots per centimetre.
void jfif(JpegWriting& w, int unit, int x, int y) {
    w.densityUnit = unit;
    w.xDensity = x;
    w.yDensity = y;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ResolutionOfALoad,
    ::testing::Values(
        LoadCase{"JfifDotsPerInch", [](JpegWriting& w) { jfif(w, 1, 2400, 2400); },
                 Verdict::Offered, Source::Jfif, 2400},
        LoadCase{"JfifDotsPerCm", [](JpegWriting& w) { jfif(w, 2, 118, 118); }, Verdict::Offered,
                 Source::Jfif, 118 * 2.54},
        LoadCase{"JfifNoUnit", [](JpegWriting&) {}, Verdict::NotStated, Source::None, 0},
        LoadCase{"JfifDefault72", [](JpegWriting& w) { jfif(w, 1, 72, 72); }, Verdict::Default,
                 Source::Jfif, 72},
        LoadCase{"ExifInchLittleEndian",
                 [](JpegWriting& w) {
                     // Without the JFIF marker the EXIF block is the sole statement.
                     // ExifBesideLibjpegsJfif leaves the marker in, and there EXIF must win over a
                     // density without a unit.
                     w.jfif = false;
                     w.app1 = exifResolutionApp1(false, 1200, 1200, 2);
                 },
                 Verdict::Offered, Source::Exif, 1200},
        LoadCase{"ExifCmBigEndian",
                 [](JpegWriting& w) {
                     w.jfif = false;
                     w.app1 = exifResolutionApp1(true, 236, 236, 3);
                 },
                 Verdict::Offered, Source::Exif, 236 * 2.54},
        LoadCase{"ExifBesideLibjpegsJfif",
                 [](JpegWriting& w) { w.app1 = exifResolutionApp1(true, 600, 600, 2); },
                 Verdict::Offered, Source::Exif, 600},
        LoadCase{"ExifCameraDefault",
                 [](JpegWriting& w) {
                     w.jfif = false;
                     w.app1 = exifResolutionApp1(false, 72, 72, 2);
                 },
                 Verdict::Default, Source::Exif, 72},
        LoadCase{"ExifWithoutUnit",
                 [](JpegWriting& w) {
                     w.jfif = false;
                     w.app1 = exifResolutionApp1(true, 300, 300, 1);
                 },
                 Verdict::NoUnit, Source::Exif, 0},
        // A damaged EXIF block: the picture loads, without a resolution.
        LoadCase{"ExifMalformed",
                 [](JpegWriting& w) {
                     w.jfif = false;
                     QByteArray block = exifResolutionApp1(false, 300, 300, 2);
                     // Six bytes of signature, then four of byte order mark and magic number,
                     // precede the directory's offset. Its low byte comes first in this
                     // little-endian block, so 0xF0 makes the offset at least 240.
                     block[6 + 4] = char(0xF0);  // the directory far past the block's end
                     w.app1 = block;
                 },
                 Verdict::NotStated, Source::None, 0},
        LoadCase{"ExifSignatureOnly",
                 [](JpegWriting& w) {
                     w.jfif = false;
                     // The length is given because the constructor would otherwise stop at the
                     // first zero byte and drop both.
                     w.app1 = QByteArray("Exif\0\0", 6);
                 },
                 Verdict::NotStated, Source::None, 0},
        LoadCase{"NoMarkersAtAll", [](JpegWriting& w) { w.jfif = false; }, Verdict::NotStated,
                 Source::None, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that does not load says nothing of a resolution, whatever its header states.
TEST(ResolutionOfALoad, NoneWithoutAPicture) {
    JpegWriting w;
    w.width = 64;
    w.height = 64;
    jfif(w, 1, 600, 600);
    const QByteArray whole =
        encodeJpeg(w, [](int, unsigned char* row) { std::memset(row, 90, 64 * 3); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("scan.jpg"));
    // Keeps the marker FF C0, its two length bytes, the precision and half of the height. The JFIF
    // marker stands earlier in the file, so its 600 dpi is still there to be read.
    writeFile(path, whole.left(whole.indexOf("\xFF\xC0") + 6));
    const PictureFile file = readPictureFile(path);
    EXPECT_FALSE(file.loaded);
    EXPECT_FALSE(file.resolution.offered());
}

}  // namespace
