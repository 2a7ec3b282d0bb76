// The shared JPEG fixtures checked against plain libjpeg: each one must be what its name says,
// or every suite built on it tests the wrong thing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <stdexcept>

#include "tests/jpeg/libjpeg_probe.h"
#include "tests/support/jpeg_fixtures.h"

namespace {

// Packs 0xRRGGBB: pixel (10, 5) is 0x281480, red 40, green 20, blue 128. Pictures drawn with it
// must stay within 64 x 64, where the largest value is 63 * 4 = 252. At y = 64 green would reach
// 256 and carry into red, and the unmasked red read in the comparisons relies on the top byte
// being zero.
quint32 gradient(int x, int y) {
    return quint32(x * 4) << 16 | quint32(y * 4) << 8 | 0x80;
}

int channelDistance(int a, int b) {
    return std::abs(a - b);
}

TEST(JpegFixtures, RgbJpegHoldsThePixelsAsYcbcr) {
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const LibjpegProbe probe = probeJpeg(encodeRgbJpeg(40, 24, gradient, 95, progressive));
        ASSERT_TRUE(probe.decoded) << probe.error;
        EXPECT_EQ(probe.width, 40);
        EXPECT_EQ(probe.height, 24);
        EXPECT_EQ(probe.components, 3);
        EXPECT_EQ(probe.colorSpace, JCS_YCbCr);
        EXPECT_EQ(probe.progressive, progressive);
        EXPECT_EQ(probe.warnings, 0);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 40; ++x) {
                const unsigned char* p = probe.pixel(x, y);
                const quint32 want = gradient(x, y);
                // Red needs no mask because nothing sits above it in the packed value; green does,
                // since red would remain above it after the shift. The tolerance covers the loss
                // from quantisation and from the colour conversion there and back.
                ASSERT_LE(channelDistance(p[0], int(want >> 16)), 6) << x << "," << y;
                ASSERT_LE(channelDistance(p[1], int(want >> 8 & 0xff)), 6) << x << "," << y;
                ASSERT_LE(channelDistance(p[2], int(want & 0xff)), 6) << x << "," << y;
            }
        }
    }
}

// The pattern changes sharply from pixel to pixel, so coarser quantisation has detail to discard
// in every block. A flat picture would compress to nearly the same size at both qualities and
// prove little.
TEST(JpegFixtures, QualityChangesTheFile) {
    const auto noise = [](int x, int y) { return quint32((x * 7919 + y * 104729) % 0xffffff); };
    EXPECT_LT(encodeRgbJpeg(64, 64, noise, 30).size(), encodeRgbJpeg(64, 64, noise, 95).size());
}

// 33 x 17 is one pixel more than whole 8 x 8 blocks in both directions, so padded edge blocks are
// covered too. The largest value, 32 * 3 + 16 * 2 = 128, fits a quint8 without wrapping.
TEST(JpegFixtures, GreyJpegHasOneChannel) {
    const auto grey = [](int x, int y) { return quint8(x * 3 + y * 2); };
    const LibjpegProbe probe = probeJpeg(encodeGreyJpeg(33, 17, grey, 95));
    ASSERT_TRUE(probe.decoded) << probe.error;
    EXPECT_EQ(probe.width, 33);
    EXPECT_EQ(probe.height, 17);
    EXPECT_EQ(probe.components, 1);
    EXPECT_EQ(probe.colorSpace, JCS_GRAYSCALE);
    ASSERT_EQ(probe.outputComponents, 1);
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 33; ++x) {
            ASSERT_LE(channelDistance(*probe.pixel(x, y), grey(x, y)), 4) << x << "," << y;
        }
    }
}

TEST(JpegFixtures, CmykJpegKeepsTheValuesAsGiven) {
    // Packs 0xCCMMYYKK: pixel (1, 2) is 0x24d880c0. Over 24 x 16 cyan climbs to 0x7c and magenta
    // falls to 0xa4, so neither leaves its byte. The four channels differ enough that swapped or
    // inverted ones would miss the tolerance.
    const auto cmyk = [](int x, int y) {
        return quint32(0x20 + x * 4) << 24 | quint32(0xe0 - y * 4) << 16 | 0x8000 | quint32(0xc0);
    };
    for (const bool ycck : {false, true}) {
        SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
        // Asking for CMYK output makes libjpeg turn YCCK back into CMYK, so one comparison serves
        // both encodings.
        const LibjpegProbe probe =
            probeJpeg(encodeCmykJpeg(24, 16, cmyk, 95, ycck), true, JCS_CMYK);
        ASSERT_TRUE(probe.decoded) << probe.error;
        EXPECT_EQ(probe.components, 4);
        EXPECT_EQ(probe.colorSpace, ycck ? JCS_YCCK : JCS_CMYK);
        // libjpeg tells YCCK from CMYK by the transform flag in this marker; without it, four
        // components are taken as plain CMYK.
        EXPECT_TRUE(probe.adobeMarker);
        ASSERT_EQ(probe.outputComponents, 4);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 24; ++x) {
                const unsigned char* p = probe.pixel(x, y);
                for (int c = 0; c < 4; ++c) {
                    // The shift runs 24, 16, 8, 0 for cyan, magenta, yellow and black, matching
                    // the order of the decoded bytes.
                    const int want = int(cmyk(x, y) >> (24 - 8 * c) & 0xff);
                    ASSERT_LE(channelDistance(p[c], want), 6) << x << "," << y << " channel " << c;
                }
            }
        }
    }
}

TEST(JpegFixtures, TruncatedJpegIsCutInsideTheScanAndStillDecodesWithAWarning) {
    const QByteArray whole = encodeRgbJpeg(64, 64, gradient);
    const QByteArray headerOnly = truncatedJpeg(whole, 0.0);
    const QByteArray half = truncatedJpeg(whole, 0.5);
    const QByteArray most = truncatedJpeg(whole, 0.9);
    EXPECT_TRUE(whole.endsWith("\xff\xd9"));
    EXPECT_LT(headerOnly.size(), half.size());
    EXPECT_LT(half.size(), most.size());
    // Two bytes less would be just the end marker gone; being smaller still means that scan data
    // is missing as well.
    EXPECT_LT(most.size(), whole.size() - 2);
    EXPECT_TRUE(whole.startsWith(most));
    // libjpeg treats data that ends early as a warning and still completes the picture, so a cut
    // file must both decode and warn.
    for (const QByteArray& cut : {headerOnly, half, most}) {
        const LibjpegProbe probe = probeJpeg(cut);
        EXPECT_TRUE(probe.headerRead);
        EXPECT_TRUE(probe.decoded) << probe.error;
        EXPECT_GT(probe.warnings, 0);
    }
    // Nothing of the scan data is kept at 0: the file ends with the baseline scan header of three
    // components (length 12, then spectral band 0..63, no approximation).
    EXPECT_EQ(headerOnly.right(14).left(4), QByteArray("\xff\xda\x00\x0c", 4));
    // The explicit lengths matter: built from a plain C string, these bytes would stop at the
    // first NUL.
    EXPECT_EQ(headerOnly.right(3), QByteArray("\x00\x3f\x00", 3));
}

TEST(JpegFixtures, UndecodableJpegReadsItsHeaderAndThenFailsFatally) {
    const QByteArray jpeg = undecodableJpeg();
    const LibjpegProbe header = probeJpeg(jpeg, false);
    ASSERT_TRUE(header.headerRead) << header.error;
    EXPECT_EQ(header.width, 48);
    EXPECT_EQ(header.height, 32);
    EXPECT_TRUE(header.progressive);

    // A second probe goes on to the pixels, to show that the failure comes after a good header.
    // Coefficients are numbered 0 to 63, so a spectral end of 64 is invalid; matching it in the
    // text rules out a failure for some other reason.
    const LibjpegProbe decode = probeJpeg(jpeg);
    EXPECT_FALSE(decode.decoded);
    EXPECT_NE(decode.error.find("Se=64"), std::string::npos) << decode.error;
}

TEST(JpegFixtures, BombHeaderIsSmallAndClaimsItsSize) {
    // 65000 x 65000 is 4 225 000 000 pixels, beyond a signed 32-bit count, and 65500 is the
    // longest side libjpeg accepts.
    for (const auto& [width, height] : {std::pair{65000, 65000}, {40000, 27000}, {1, 65500}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const QByteArray bomb = bombJpegHeader(width, height);
        EXPECT_LT(bomb.size(), 400);
        const LibjpegProbe probe = probeJpeg(bomb, false);
        ASSERT_TRUE(probe.headerRead) << probe.error;
        EXPECT_EQ(probe.width, width);
        EXPECT_EQ(probe.height, height);
    }
}

// The size is small enough to decode in full, which shows that the header is usable and only the
// scan data is lacking.
TEST(JpegFixtures, BombHeaderOfASmallSizeDecodesAsTruncatedData) {
    const LibjpegProbe probe = probeJpeg(bombJpegHeader(16, 8));
    EXPECT_TRUE(probe.decoded) << probe.error;
    EXPECT_GT(probe.warnings, 0);
}

TEST(JpegFixtures, ManyScansJpegHasAsManyScansAsAskedAndDecodes) {
    const QByteArray jpeg = manyScansJpeg(40, 24, 30);
    // Coded data follows each 0xFF byte with a zero, so this pair cannot turn up inside a scan and
    // the count is that of the scan headers.
    EXPECT_EQ(jpeg.count(QByteArray("\xFF\xDA", 2)), 30);
    EXPECT_TRUE(jpeg.endsWith(QByteArray("\xFF\xD9", 2)));
    // A scan header for one component takes 10 bytes, marker included, so an average below 12
    // leaves room for hardly any coded data per scan.
    EXPECT_LT(jpeg.size(), bombJpegHeader(40, 24, true).size() + 30 * 12);
    const LibjpegProbe probe = probeJpeg(jpeg);
    EXPECT_TRUE(probe.decoded) << probe.error;
    EXPECT_EQ(probe.width, 40);
    EXPECT_EQ(probe.height, 24);
}

// A valid progression: libjpeg warns of any scan that breaks one.
TEST(JpegFixtures, RefinedScansJpegIsAValidProgressionOfItsManyScans) {
    const QByteArray jpeg = refinedScansJpeg(60, 40, gradient);
    EXPECT_EQ(jpeg.count(QByteArray("\xFF\xDA", 2)), kRefinedScans);
    // Pins the number itself, as the check above would follow any change of the constant. It is 3
    // DC scans plus 3 for each of the 63 AC coefficients of 3 components: 3 + 567.
    EXPECT_EQ(kRefinedScans, 570);
    const LibjpegProbe probe = probeJpeg(jpeg, true, JCS_RGB);
    ASSERT_TRUE(probe.decoded) << probe.error;
    EXPECT_TRUE(probe.progressive);
    EXPECT_EQ(probe.colorSpace, JCS_YCbCr);
    EXPECT_EQ(probe.warnings, 0);
    // Refined down to the last bit: as close to the pixels as the same file in one scan.
    for (int y = 0; y < 40; y += 3) {
        // Steps of 5 and 3 share no factor with 8, so the samples land at varying places within
        // the 8 x 8 blocks.
        for (int x = 0; x < 60; x += 5) {
            const quint32 want = gradient(x, y);
            ASSERT_LE(channelDistance(probe.pixel(x, y)[0], int(want >> 16)), 8) << x << "," << y;
            ASSERT_LE(channelDistance(probe.pixel(x, y)[2], int(want & 0xff)), 8) << x << "," << y;
        }
    }
}

// One past the limit of 65500, yet still within the 16 bits a frame header has for a side, so the
// fixture can be built and the refusal is libjpeg's own.
TEST(JpegFixtures, LibjpegRefusesHeadersBeyondItsLargestSide) {
    const LibjpegProbe probe = probeJpeg(bombJpegHeader(65501, 10), false);
    EXPECT_FALSE(probe.headerRead);
    EXPECT_FALSE(probe.error.empty());
}

TEST(JpegFixtures, EncodersRefuseEmptyPictures) {
    EXPECT_THROW(encodeRgbJpeg(0, 5, gradient), std::invalid_argument);
    EXPECT_THROW(encodeGreyJpeg(5, 0, [](int, int) { return quint8(0); }), std::invalid_argument);
    // 65536 no longer fits the 16-bit side field, so the builder has to throw instead of writing a
    // wrapped size of 0.
    EXPECT_THROW(bombJpegHeader(65536, 1), std::invalid_argument);
}

TEST(JpegFixtures, WriteFileReplacesAFileAndReportsFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    // The longer content goes first: a second write that failed to truncate would leave 97 bytes
    // of x after "abc".
    writeFile(path, QByteArray(100, 'x'));
    writeFile(path, "abc");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("abc"));
    // The parent directory does not exist, so this also holds writeFile to not creating it; a
    // fixture that could not be written must stop its test by throwing.
    EXPECT_THROW(writeFile(dir.filePath(QStringLiteral("missing/a.jpg")), "abc"),
                 std::runtime_error);
}

}  // namespace
