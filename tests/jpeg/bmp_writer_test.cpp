/*
 * Checks encodeBmp and writeBmpFile from raw pixels to bytes on disk. A Picture builds rows in
 * memory and lends them out through a BmpSource; the result is compared with literal bytes or
 * taken apart by BmpProbe. The file tests share a fixture that gives each test its own temporary
 * directory, and they compare the written file with what encodeBmp returns. Those that provoke an
 * error put something in the directory first, then check that it survived.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/bmp_writer.h"
#include "platform/error.h"
#include "tests/jpeg/bmp_probe.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

namespace {

// A picture held as the rows a BmpSource hands out.
struct Picture {
    int width;
    int height;
    BmpPixels pixels;
    // Must stay below `pixels`: members are initialised in declaration order, and the size comes
    // from bytesPer(), which reads `pixels`.
    std::vector<unsigned char> bytes;

    Picture(int w, int h, BmpPixels p, const std::function<quint32(int x, int y)>& rgb)
        : width(w), height(h), pixels(p), bytes(static_cast<std::size_t>(w * h * bytesPer())) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                unsigned char* at = &bytes[static_cast<std::size_t>((y * w + x) * bytesPer())];
                const quint32 v = rgb(x, y);
                if (p == BmpPixels::Rgb24) {
                    // Red goes first here, while the file stores blue first, so a writer that
                    // copied rows unchanged would fail the pixel tests.
                    at[0] = static_cast<unsigned char>(v >> 16);
                    at[1] = static_cast<unsigned char>(v >> 8);
                    at[2] = static_cast<unsigned char>(v);
                } else {
                    std::memcpy(at, &v, 4);  // native order, like QImage::Format_RGB32
                }
            }
        }
    }
    int bytesPer() const { return pixels == BmpPixels::Rgb24 ? 3 : 4; }
    // The row callback captures `this`, so a source may be used only while its Picture is alive
    // and in place.
    BmpSource source() const {
        return {width, height, pixels, [this](int y) {
                    return bytes.data() + static_cast<std::size_t>(y * width * bytesPer());
                }};
    }
};

// Each colour stays in its own byte while x is at most 15 (255) and y at most 8 (232). The tests
// that compare single pixels stay within x 12 and y 4; larger pictures let the values run into the
// neighbouring byte.
quint32 pattern(int x, int y) {
    return 0xff000000u | quint32(x * 17) << 16 | quint32(y * 29) << 8 | 0x5a;
}

struct HeaderCase {
    const char* name;
    int width;
    int height;
    BmpPixels pixels;
    int bitsPerPixel;
    // Written out by hand in the cases instead of computed, so the rounding is checked
    // independently: two 24-bit pixels take 6 bytes and give 8.
    int stride;
};

class BmpWriterHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BmpWriterHeader, DescribesTheBitmap) {
    const HeaderCase& c = GetParam();
    const Picture picture(c.width, c.height, c.pixels, pattern);
    const BmpProbe bmp{encodeBmp(picture.source())};
    const qint64 imageBytes = qint64(c.stride) * c.height;
    // An assertion, because the probe reads at fixed offsets and a shorter result has to stop the
    // test here. The 54 bytes are the 14-byte file header and the 40-byte info header; an empty
    // picture is nothing more.
    ASSERT_EQ(bmp.bytes.size(), 54 + imageBytes);
    EXPECT_EQ(bmp.magic(), QByteArray("BM"));
    EXPECT_EQ(bmp.fileSize(), 54 + imageBytes);
    EXPECT_EQ(bmp.reserved(), 0u);
    EXPECT_EQ(bmp.pixelOffset(), 54u);
    EXPECT_EQ(bmp.infoSize(), 40u);
    EXPECT_EQ(bmp.width(), c.width);
    EXPECT_EQ(bmp.height(), c.height);  // positive: bottom-up
    EXPECT_EQ(bmp.planes(), 1);
    EXPECT_EQ(bmp.bitsPerPixel(), c.bitsPerPixel);
    EXPECT_EQ(bmp.compression(), 0u);  // BI_RGB
    EXPECT_EQ(bmp.imageSize(), imageBytes);
    EXPECT_EQ(bmp.xPixelsPerMetre(), 3780);
    EXPECT_EQ(bmp.yPixelsPerMetre(), 3780);
    EXPECT_EQ(bmp.coloursUsed(), 0u);
    EXPECT_EQ(bmp.coloursImportant(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BmpWriterHeader,
    ::testing::Values(HeaderCase{"Empty24", 0, 0, BmpPixels::Rgb24, 24, 0},
                      HeaderCase{"Empty32", 0, 0, BmpPixels::Xrgb32, 32, 0},
                      HeaderCase{"OnePixel24", 1, 1, BmpPixels::Rgb24, 24, 4},
                      HeaderCase{"TwoWide24", 2, 3, BmpPixels::Rgb24, 24, 8},
                      HeaderCase{"ThreeWide24", 3, 2, BmpPixels::Rgb24, 24, 12},
                      HeaderCase{"FourWide24", 4, 5, BmpPixels::Rgb24, 24, 12},
                      HeaderCase{"FiveWide24", 5, 1, BmpPixels::Rgb24, 24, 16},
                      HeaderCase{"OnePixel32", 1, 1, BmpPixels::Xrgb32, 32, 4},
                      HeaderCase{"FiveWide32", 5, 3, BmpPixels::Xrgb32, 32, 20}),
    [](const auto& info) { return info.param.name; });

TEST(BmpWriterPixels, TwentyFourBitRowsAreBgrBottomUpAndPadded) {
    const quint32 colours[2][3] = {{0x102030, 0x405060, 0x708090}, {0xa0b0c0, 0xd0e0f0, 0x010203}};
    const Picture picture(3, 2, BmpPixels::Rgb24, [&](int x, int y) { return colours[y][x]; });
    const QByteArray bmp = encodeBmp(picture.source());
    // The length is passed explicitly because the padding bytes are zero and would otherwise end
    // the string early. Each row is 9 bytes of pixels and 3 of padding, and the second picture
    // row, starting with 0xa0b0c0, comes first as c0 b0 a0.
    const QByteArray want(
        "\xc0\xb0\xa0\xf0\xe0\xd0\x03\x02\x01\x00\x00\x00"
        "\x30\x20\x10\x60\x50\x40\x90\x80\x70\x00\x00\x00",
        24);
    EXPECT_EQ(bmp.mid(54), want);
}

TEST(BmpWriterPixels, ThirtyTwoBitRowsAreBgrxBottomUpWithTheReservedByteSet) {
    // The top byte of a word is no colour: whatever it holds, the file gets 0xff.
    const quint32 words[2][2] = {{0xff102030, 0x00405060}, {0x7fa0b0c0, 0xffd0e0f0}};
    const Picture picture(2, 2, BmpPixels::Xrgb32, [&](int x, int y) { return words[y][x]; });
    const QByteArray bmp = encodeBmp(picture.source());
    const QByteArray want(
        "\xc0\xb0\xa0\xff\xf0\xe0\xd0\xff"
        "\x30\x20\x10\xff\x60\x50\x40\xff",
        16);
    EXPECT_EQ(bmp.mid(54), want);
}

TEST(BmpWriterPixels, EveryPixelReadsBackAtOddWidths) {
    for (const BmpPixels pixels : {BmpPixels::Rgb24, BmpPixels::Xrgb32}) {
        // At 24 bits these widths need 1, 2, 3 and 1 bytes of padding: 7 pixels take 21 bytes of a
        // 24-byte row. At 32 bits there is none, and the padding check below compares two empty
        // arrays.
        for (const int width : {1, 6, 7, 13}) {
            SCOPED_TRACE(width);
            const Picture picture(width, 5, pixels, pattern);
            const BmpProbe bmp{encodeBmp(picture.source())};
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(bmp.rgb(x, y), pattern(x, y) & 0xffffff) << x << "," << y;
                }
                const qsizetype rowEnd = bmp.pixelAt(width - 1, y) + bmp.bitsPerPixel() / 8;
                const qsizetype nextRow = bmp.pixelAt(0, y) + bmp.stride();
                EXPECT_EQ(bmp.bytes.mid(rowEnd, nextRow - rowEnd),
                          QByteArray(nextRow - rowEnd, '\0'))
                    << "padding of row " << y;
            }
        }
    }
}

class BmpWriterFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Hidden entries are listed too, so a leftover temporary file shows up whatever its
    // attributes.
    QStringList entries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir dir_;
    const Picture picture_{7, 3, BmpPixels::Rgb24, pattern};
};

TEST_F(BmpWriterFile, WritesWhatEncodeGivesWhateverTheExtension) {
    const QString target = path(QStringLiteral("marked.jpg"));
    writeBmpFile(target, picture_.source());
    EXPECT_EQ(readFile(target), encodeBmp(picture_.source()));
}

TEST_F(BmpWriterFile, ReplacesALongerExistingFileEntirely) {
    const QString target = path(QStringLiteral("marked.bmp"));
    {
        // The inner scope closes the file, which flushes it and releases the handle before the
        // writer replaces it. The new bitmap has only 54 + 3 * 24 = 126 bytes, so any old tail
        // would show.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'x'));
    }
    writeBmpFile(target, picture_.source());
    EXPECT_EQ(readFile(target), encodeBmp(picture_.source()));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("marked.bmp")});
}

struct FailureCase {
    const char* name;
    const char* relativePath;
};

// Takes WithParamInterface and not TestWithParam, since BmpWriterFile already derives from
// ::testing::Test and a second Test base would be ambiguous.
class BmpWriterFailure : public BmpWriterFile, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BmpWriterFailure, ThrowsWithTheFullPathAndAReason) {
    // Made for both cases: it is the target in one, and in the other the only entry expected
    // afterwards, which shows that the missing directory was not created.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
    const QString target = path(QString::fromLatin1(GetParam().relativePath));
    try {
        writeBmpFile(target, picture_.source());
        FAIL() << "no error";
    } catch (const Error& e) {
        const QString quoted =
            QLatin1Char('"') + QFileInfo(target).absoluteFilePath() + QLatin1Char('"');
        // The 2 allows for a separator after the closing quote, so at least one more character has
        // to follow.
        EXPECT_TRUE(e.message().contains(quoted)) << e.message().toStdString();
        // Some reason follows the path.
        EXPECT_GT(e.message().size(), e.message().indexOf(quoted) + quoted.size() + 2)
            << e.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder"))).isDir());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("folder")});
}

INSTANTIATE_TEST_SUITE_P(Paths, BmpWriterFailure,
                         ::testing::Values(FailureCase{"DirectoryMissing", "missing/marked.bmp"},
                                           FailureCase{"PathIsADirectory", "folder"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(BmpWriterFile, FailureHalfwayLeavesThePreviousFileUntouched) {
    const QString target = path(QStringLiteral("marked.bmp"));
    writeBmpFile(target, picture_.source());
    const QByteArray before = readFile(target);

    const Picture other(300, 300, BmpPixels::Xrgb32, pattern);
    BmpSource failing = other.source();
    int rows = 0;
    failing.row = [&](int y) {
        // Counts calls, so 199 rows of 1200 bytes are handed over before the throw, whichever
        // order the writer asks for them in.
        if (++rows == 200) {
            throw std::runtime_error("source gone");
        }
        return other.source().row(y);
    };
    // The source's own exception has to reach the caller as a std::runtime_error.
    EXPECT_THROW(writeBmpFile(target, failing), std::runtime_error);
    EXPECT_EQ(readFile(target), before);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("marked.bmp")});
}

TEST_F(BmpWriterFile, RefusesABitmapOverFourGibibytesBeforeWriting) {
    const QString target = path(QStringLiteral("marked.bmp"));
    writeBmpFile(target, picture_.source());
    const QByteArray before = readFile(target);

    bool asked = false;
    // 32768 x 32768 at 4 bytes is exactly 4 GiB of pixels, one header too many.
    const BmpSource huge{32768, 32768, BmpPixels::Xrgb32, [&](int) -> const unsigned char* {
                             // Records any request for a row; the size has to be refused before
                             // the first one, so the null pointer is never read.
                             asked = true;
                             return nullptr;
                         }};
    try {
        writeBmpFile(target, huge);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QFileInfo(target).absoluteFilePath()));
    }
    // Encoding in memory has to refuse the same size, and the check of `asked` below covers both
    // calls.
    EXPECT_THROW(encodeBmp(huge), Error);
    EXPECT_FALSE(asked);
    EXPECT_EQ(readFile(target), before);
}

TEST(BmpWriterSize, RefusesNegativeSizes) {
    const BmpSource negative{-1, 2, BmpPixels::Rgb24,
                             [](int) -> const unsigned char* { return nullptr; }};
    EXPECT_THROW(encodeBmp(negative), Error);
}

}  // namespace
