/*
 * Writes small images with saveBitmapFile into a temporary directory and checks the bytes that
 * reach the disk. The tests get their files through one helper that saves, reads back and wraps
 * the bytes in a BmpProbe, so header fields and pixels are judged without Qt's own BMP reader. The
 * last test expects no file but an Error.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "bitmap/bitmap_file.h"
#include "platform/error.h"
#include "tests/jpeg/bmp_probe.h"
#include "tests/support/printers.h"

namespace {

// Drawn in ARGB32 and only then converted, so each format starts from the same opaque colours; the
// largest components are 224, 200 and 200, within a byte. Nine pixels of 24 bits take 27 bytes,
// which a BMP row pads to 28, so a writer that forgot the padding would shift the rows.
QImage patterned(QImage::Format format) {
    QImage image(9, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 9; ++x) {
            image.setPixel(x, y, qRgba(x * 28, y * 50, 200 - x * 10, 255));
        }
    }
    return image.convertToFormat(format);
}

// EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns a
// value.
BmpProbe saved(const QImage& image, const QString& path) {
    saveBitmapFile(path, image);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return BmpProbe{file.readAll()};
}

struct DepthCase {
    const char* name;
    QImage::Format format;
    int bitsPerPixel;
};

class BitmapFileDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BitmapFileDepth, KeepsTheDepthAndThePixels) {
    const DepthCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = patterned(c.format);
    ASSERT_EQ(image.format(), c.format);
    const BmpProbe bmp = saved(image, dir.filePath(QStringLiteral("picture.bmp")));
    ASSERT_EQ(bmp.magic(), QByteArray("BM"));
    EXPECT_EQ(bmp.bitsPerPixel(), c.bitsPerPixel);
    ASSERT_EQ(bmp.width(), 9);
    ASSERT_EQ(bmp.height(), 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Compared with the converted image, so colours lost in going to Rgb16 or Mono don't
            // count; the mask drops the alpha that pixel() puts in the top byte.
            ASSERT_EQ(bmp.rgb(x, y), image.pixel(x, y) & 0xffffff) << x << "," << y;
        }
    }
}

// Only Rgb888 is expected at 24 bits; the narrower formats are widened to 32 too.
INSTANTIATE_TEST_SUITE_P(Formats, BitmapFileDepth,
                         ::testing::Values(DepthCase{"Rgb888", QImage::Format_RGB888, 24},
                                           DepthCase{"Rgb32", QImage::Format_RGB32, 32},
                                           DepthCase{"Argb32", QImage::Format_ARGB32, 32},
                                           DepthCase{"Argb32Premultiplied",
                                                     QImage::Format_ARGB32_Premultiplied, 32},
                                           DepthCase{"Rgb16", QImage::Format_RGB16, 32},
                                           DepthCase{"Grayscale8", QImage::Format_Grayscale8, 32},
                                           DepthCase{"Mono", QImage::Format_Mono, 32}),
                         [](const auto& info) { return info.param.name; });

TEST(BitmapFile, AlphaIsIgnored) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Not premultiplied, so the colour under alpha 0 is still there to be saved: 10, 20, 30 is
    // 0x0a141e.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 0));
    image.setPixel(1, 0, qRgba(40, 50, 60, 128));
    const BmpProbe bmp = saved(image, dir.filePath(QStringLiteral("alpha.bmp")));
    EXPECT_EQ(bmp.rgb(0, 0), 0x0a141eu);
    EXPECT_EQ(bmp.rgb(1, 0), 0x28323cu);
    EXPECT_EQ(bmp.reservedByte(0, 0), 0xff);
    EXPECT_EQ(bmp.reservedByte(1, 0), 0xff);
}

TEST(BitmapFile, JpgPathStillGetsABitmap) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const BmpProbe bmp =
        saved(patterned(QImage::Format_RGB888), dir.filePath(QStringLiteral("marked.jpg")));
    EXPECT_EQ(bmp.magic(), QByteArray("BM"));
    EXPECT_EQ(bmp.bitsPerPixel(), 24);
}

TEST(BitmapFile, NullImageGivesAnEmptyBitmap) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const BmpProbe bmp = saved(QImage(), dir.filePath(QStringLiteral("empty.bmp")));
    // The 14-byte file header and the 40-byte info header, with no pixel data after them.
    EXPECT_EQ(bmp.bytes.size(), 54);
    EXPECT_EQ(bmp.width(), 0);
    EXPECT_EQ(bmp.height(), 0);
}

TEST(BitmapFile, FailureNamesThePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The directory "missing" is never created, so the file can't be opened for writing.
    const QString path = dir.filePath(QStringLiteral("missing/marked.bmp"));
    try {
        saveBitmapFile(path, patterned(QImage::Format_RGB32));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QFileInfo(path).absoluteFilePath()))
            << e.message().toStdString();
    }
}

}  // namespace
