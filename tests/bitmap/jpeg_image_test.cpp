#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

#include "bitmap/jpeg_image.h"
#include "bitmap/picture_file.h"
#include "fuzz/fuzz_limits.h"
#include "tests/jpeg/libjpeg_probe.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/printers.h"

namespace {

quint32 gradient(int x, int y) {
    return quint32(x * 4) << 16 | quint32(y * 5) << 8 | 0x30;
}

TEST(JpegImage, DecodesIntoA24BitImageOfTheHeaderSize) {
    const QByteArray jpeg = encodeRgbJpeg(61, 43, gradient, 90);
    const JpegImageResult result = decodeJpegImage(jpeg);
    ASSERT_EQ(result.outcome, JpegImageResult::Decoded) << result.error.toStdString();
    EXPECT_EQ(result.headerSize, QSize(61, 43));
    ASSERT_EQ(result.image.format(), QImage::Format_RGB888);
    ASSERT_EQ(result.image.size(), QSize(61, 43));
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_FALSE(result.truncated);
    // Row padding in the image must not shift any row: compare with libjpeg's own rows.
    const LibjpegProbe probe = probeJpeg(jpeg, true, JCS_RGB);
    ASSERT_TRUE(probe.decoded);
    for (int y = 0; y < 43; ++y) {
        ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(result.image.constScanLine(y)), 61 * 3),
                  QByteArray(reinterpret_cast<const char*>(probe.pixel(0, y)), 61 * 3))
            << "row " << y;
    }
}

// The colours themselves are the reader's; here, that grey and CMYK rows, like RGB ones, land in
// the 24-bit image whole and unshifted, rows padded to 4 bytes (61 pixels: 183 bytes of 184).
TEST(JpegImage, GreyAndCmykRowsFillThe24BitImage) {
    const QByteArray grey = encodeGreyJpeg(
        61, 43, [](int x, int y) { return quint8(x * 4 + y); }, 95);
    const JpegImageResult g = decodeJpegImage(grey);
    ASSERT_EQ(g.outcome, JpegImageResult::Decoded);
    ASSERT_EQ(g.image.format(), QImage::Format_RGB888);
    ASSERT_EQ(g.image.size(), QSize(61, 43));
    const LibjpegProbe greyProbe = probeJpeg(grey, true, JCS_GRAYSCALE);
    ASSERT_TRUE(greyProbe.decoded);
    for (int y = 0; y < 43; ++y) {
        for (int x = 0; x < 61; ++x) {
            const int v = *greyProbe.pixel(x, y);
            ASSERT_EQ(g.image.pixel(x, y), qRgb(v, v, v)) << x << "," << y;
        }
    }

    const QByteArray cmyk = encodeCmykJpeg(
        61, 43, [](int x, int y) { return quint32(x * 4) << 24 | quint32(y * 5) << 16 | 0x40ffu; },
        95);
    const JpegImageResult c = decodeJpegImage(cmyk);
    ASSERT_EQ(c.outcome, JpegImageResult::Decoded);
    ASSERT_EQ(c.image.format(), QImage::Format_RGB888);
    const LibjpegProbe cmykProbe = probeJpeg(cmyk, true, JCS_CMYK);
    ASSERT_TRUE(cmykProbe.decoded);
    for (int y = 0; y < 43; ++y) {
        for (int x = 0; x < 61; ++x) {
            const unsigned char* p = cmykProbe.pixel(x, y);
            ASSERT_EQ(c.image.pixel(x, y),
                      qRgb(p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255))
                << x << "," << y;
        }
    }
}

// It decodes, and says so: whoever must not take made-up rows for the picture (the command line's
// batch) refuses it. Cut anywhere, even only the end marker, from memory or from a file.
TEST(JpegImage, TruncatedFileStillDecodesAndSaysItIs) {
    const QByteArray whole = encodeRgbJpeg(64, 64, gradient);
    for (const double keep : {0.0, 0.4, 1.0}) {
        SCOPED_TRACE(keep);
        const QByteArray cut = truncatedJpeg(whole, keep);
        const JpegImageResult result = decodeJpegImage(cut);
        EXPECT_EQ(result.outcome, JpegImageResult::Decoded);
        EXPECT_EQ(result.image.size(), QSize(64, 64));
        EXPECT_TRUE(result.truncated);
        QBuffer file;
        file.setData(cut);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const JpegImageResult fromFile = decodeJpegImage(file, -1, -1);
        EXPECT_EQ(fromFile.outcome, JpegImageResult::Decoded);
        EXPECT_TRUE(fromFile.truncated);
    }
    QBuffer file;
    file.setData(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(decodeJpegImage(file, -1, -1).truncated);
}

struct NoHeaderCase {
    const char* name;
    QByteArray bytes;
};

class JpegImageNoHeader : public ::testing::TestWithParam<NoHeaderCase> {};

TEST_P(JpegImageNoHeader, GivesNoHeaderAndNoImage) {
    const JpegImageResult result = decodeJpegImage(GetParam().bytes);
    EXPECT_EQ(result.outcome, JpegImageResult::NoHeader);
    EXPECT_TRUE(result.image.isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, JpegImageNoHeader,
    ::testing::Values(NoHeaderCase{"Text", QByteArray("hello, world\n")},
                      NoHeaderCase{"HalfAMarker", QByteArray("\xFF\xD8\xFF", 3)},
                      NoHeaderCase{"SideOver65500", bombJpegHeader(65535, 65535)}),
    [](const auto& info) { return info.param.name; });

TEST(JpegImage, NoBytesAreEmptyNotAMissingHeader) {
    const JpegImageResult fromBytes = decodeJpegImage(QByteArray());
    EXPECT_EQ(fromBytes.outcome, JpegImageResult::Empty);
    EXPECT_TRUE(fromBytes.image.isNull());
    QBuffer file;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(decodeJpegImage(file, -1, -1).outcome, JpegImageResult::Empty);
}

TEST(JpegImage, UndecodableDataGivesTheSizeAndLibjpegsText) {
    const QByteArray jpeg = undecodableJpeg();
    const JpegImageResult result = decodeJpegImage(jpeg);
    EXPECT_EQ(result.outcome, JpegImageResult::DecodeFailed);
    EXPECT_EQ(result.headerSize, QSize(48, 32));
    EXPECT_TRUE(result.image.isNull());
    EXPECT_EQ(result.error, QString::fromStdString(probeJpeg(jpeg).error));
}

class JpegImageBomb : public ::testing::TestWithParam<QSize> {};

// Every one of these is over the pixel limit whatever the machine's memory, so a missing check
// would show as an attempt to decode a gigapixel of nothing.
TEST_P(JpegImageBomb, IsRefusedFromTheHeaderAlone) {
    const QSize claimed = GetParam();
    const JpegImageResult result =
        decodeJpegImage(bombJpegHeader(claimed.width(), claimed.height()));
    EXPECT_EQ(result.outcome, JpegImageResult::TooLarge);
    EXPECT_EQ(result.headerSize, claimed);
    EXPECT_TRUE(result.image.isNull());
}

INSTANTIATE_TEST_SUITE_P(Claims, JpegImageBomb,
                         ::testing::Values(QSize(65000, 65000), QSize(65500, 16400),
                                           QSize(32768, 32769), QSize(40000, 27000)));

// 2000 x 2000 grey: 12 000 000 bytes full size, 649 x 649 x 4 = 1 684 804 reduced, and for a
// progressive file libjpeg's coefficient store of 8 000 000 bytes on top.
constexpr qint64 kPicture2000 = 12000000 + 1684804;

TEST(JpegImageMemory, AProgressiveFileWhoseCoefficientsDoNotFitIsNotDecoded) {
    const QByteArray progressive = bombJpegHeader(2000, 2000, true);
    const JpegImageResult refused = decodeJpegImage(progressive, kPicture2000 + 4000000);
    EXPECT_EQ(refused.outcome, JpegImageResult::DecodeFailed);
    EXPECT_EQ(refused.headerSize, QSize(2000, 2000));
    EXPECT_TRUE(refused.image.isNull());
    EXPECT_FALSE(refused.error.isEmpty());

    const JpegImageResult decoded = decodeJpegImage(progressive, kPicture2000 + 12000000);
    EXPECT_EQ(decoded.outcome, JpegImageResult::Decoded) << decoded.error.toStdString();
    EXPECT_EQ(decoded.image.size(), QSize(2000, 2000));
}

TEST(JpegImageMemory, ASingleScanFileNeedsNoMoreThanItsBitmaps) {
    const JpegImageResult result = decodeJpegImage(bombJpegHeader(2000, 2000), kPicture2000);
    EXPECT_EQ(result.outcome, JpegImageResult::Decoded) << result.error.toStdString();
    EXPECT_EQ(result.image.size(), QSize(2000, 2000));
}

TEST(JpegImageMemory, TheBudgetDecidesWhatFits) {
    const QByteArray jpeg = bombJpegHeader(2000, 2000);
    EXPECT_EQ(decodeJpegImage(jpeg, kPicture2000 - 1).outcome, JpegImageResult::TooLarge);
    EXPECT_EQ(decodeJpegImage(jpeg, -1).outcome, JpegImageResult::Decoded);
}

// Too much decoding work is refused as data that does not decode: the header's size, no image.
TEST(JpegImageWork, TheBudgetDecidesAsForUndecodableData) {
    const QByteArray jpeg = manyScansJpeg(64, 48, 100);  // 100 scans of 8 x 6 blocks
    const JpegImageResult refused = decodeJpegImage(jpeg, -1, 100 * 48 - 1);
    EXPECT_EQ(refused.outcome, JpegImageResult::DecodeFailed);
    EXPECT_EQ(refused.headerSize, QSize(64, 48));
    EXPECT_TRUE(refused.image.isNull());
    EXPECT_EQ(refused.error,
              QStringLiteral("The JPEG data needs more decoding than 4799 blocks (scan 100)"));

    EXPECT_EQ(decodeJpegImage(jpeg, -1, 100 * 48).outcome, JpegImageResult::Decoded);
    EXPECT_EQ(decodeJpegImage(jpeg, -1).outcome, JpegImageResult::Decoded);
}

// Other limits than the program's, as the fuzz target sets them, hold a decode from bytes and the
// load of a file alike: 100 empty scans over 64 x 48 (8 x 6 blocks) fit exactly in a limit of
// 3072 pixels, 4800 blocks or 100 passes, and one less refuses them.
struct LimitCase {
    const char* name;
    DecodeLimits atTheLimit;
    DecodeLimits overIt;
    JpegImageResult::Outcome refused;
    const char* error;
};

class JpegImageLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(JpegImageLimits, HoldTheBytesAndTheFileAlike) {
    const LimitCase& c = GetParam();
    const QByteArray jpeg = manyScansJpeg(64, 48, 100);
    EXPECT_EQ(decodeJpegImage(jpeg, -1, c.atTheLimit).outcome, JpegImageResult::Decoded);
    const JpegImageResult refused = decodeJpegImage(jpeg, -1, c.overIt);
    EXPECT_EQ(refused.outcome, c.refused);
    EXPECT_EQ(refused.error, QString::fromLatin1(c.error));
    for (const auto& [limits, loads] :
         {std::pair{c.atTheLimit, true}, std::pair{c.overIt, false}}) {
        QBuffer file;
        file.setData(jpeg);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(readPictureFile(
                      file, [] { return qint64(-1); }, limits)
                      .loaded,
                  loads);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, JpegImageLimits,
    ::testing::Values(LimitCase{"Pixels",
                                {64 * 48, JpegReader::kWorkBudget, JpegReader::kMaxPasses},
                                {64 * 48 - 1, JpegReader::kWorkBudget, JpegReader::kMaxPasses},
                                JpegImageResult::TooLarge,
                                ""},
                      LimitCase{"Work",
                                {qint64(1) << 30, 100 * 48, JpegReader::kMaxPasses},
                                {qint64(1) << 30, 100 * 48 - 1, JpegReader::kMaxPasses},
                                JpegImageResult::DecodeFailed,
                                "The JPEG data needs more decoding than 4799 blocks (scan 100)"},
                      LimitCase{"Passes",
                                {qint64(1) << 30, JpegReader::kWorkBudget, 100},
                                {qint64(1) << 30, JpegReader::kWorkBudget, 99},
                                JpegImageResult::DecodeFailed,
                                "The JPEG data needs more than 99 passes over its picture (scan "
                                "100)"}),
    [](const auto& info) { return info.param.name; });

// 570 scans of 1001 x 651, refused by the old limit of 500 scans, as every viewer opens them.
TEST(JpegImageWork, ManyScansOfASmallPictureLoad) {
    const QByteArray jpeg = refinedScansJpeg(1001, 651, [](int x, int y) {
        return quint32(x % 256) << 16 | quint32(y % 256) << 8 | quint32((x + y) % 256);
    });
    const JpegImageResult result = decodeJpegImage(jpeg);
    ASSERT_EQ(result.outcome, JpegImageResult::Decoded) << result.error.toStdString();
    const LibjpegProbe probe = probeJpeg(jpeg, true, JCS_RGB);
    ASSERT_TRUE(probe.decoded);
    for (int y = 0; y < 651; y += 50) {
        ASSERT_EQ(
            QByteArray(reinterpret_cast<const char*>(result.image.constScanLine(y)), 1001 * 3),
            QByteArray(reinterpret_cast<const char*>(probe.pixel(0, y)), 1001 * 3))
            << "row " << y;
    }
}

// The inputs that once froze or overran the fuzz target, and those that take it to each of its
// limits, each with what it gives there, within the fuzz target's memory and its limits (the
// program's scaled down), and what it gives in the program, which has the machine's memory and
// its own limits.
struct SeedCase {
    const char* name;
    const char* file;
    JpegImageResult::Outcome inTheFuzzTarget;
    const char* fuzzError;  // the start of libjpeg's or the limit's text
    JpegImageResult::Outcome inTheProgram;
    const char* programError;
    QSize size;
};

class RegressionSeed : public ::testing::TestWithParam<SeedCase> {};

// Whether `error` begins with `start`; "" for any error or none.
bool beginsWith(const QString& error, const char* start) {
    return *start == '\0' || error.startsWith(QString::fromLatin1(start));
}

TEST_P(RegressionSeed, EndsWithItsOutcome) {
    const SeedCase& c = GetParam();
    QFile seed(QDir(QStringLiteral(LM_FUZZ_SEEDS)).filePath(QString::fromLatin1(c.file)));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly)) << seed.fileName().toStdString();
    const QByteArray bytes = seed.readAll();

    const JpegImageResult fuzzed = decodeJpegImage(bytes, kFuzzMemoryBytes, kFuzzLimits);
    EXPECT_EQ(fuzzed.outcome, c.inTheFuzzTarget);
    EXPECT_EQ(fuzzed.headerSize, c.size);
    EXPECT_TRUE(beginsWith(fuzzed.error, c.fuzzError)) << fuzzed.error.toStdString();

    // Memory enough for the picture and libjpeg's coefficients, whatever the machine has.
    const JpegImageResult loaded = decodeJpegImage(bytes, qint64(1) << 34);
    EXPECT_EQ(loaded.outcome, c.inTheProgram) << loaded.error.toStdString();
    EXPECT_EQ(loaded.headerSize, c.size);
    EXPECT_TRUE(beginsWith(loaded.error, c.programError)) << loaded.error.toStdString();
    if (loaded.outcome != JpegImageResult::Decoded)
        return;
    // What libjpeg alone makes of it.
    const LibjpegProbe probe = probeJpeg(bytes, true, JCS_RGB);
    ASSERT_TRUE(probe.decoded) << probe.error;
    for (const QPoint p : {QPoint(0, 0), QPoint(c.size.width() - 1, c.size.height() - 1)}) {
        EXPECT_EQ(loaded.image.pixel(p),
                  qRgb(probe.pixel(p.x(), p.y())[0], probe.pixel(p.x(), p.y())[1],
                       probe.pixel(p.x(), p.y())[2]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    FuzzSeeds, RegressionSeed,
    ::testing::Values(
        // 3000 scans of ten bytes, each over the whole of 1000 x 1000 grey (15 625 blocks):
        // 46 875 000 blocks, 3% of the work budget, but 3000 passes over the picture, which the
        // pass limit stops at the 501st. Too large for the fuzz target now.
        SeedCase{"ManyScans",
                 "regression_many_scans_1000x1000.jpg",
                 JpegImageResult::TooLarge,
                 "",
                 JpegImageResult::DecodeFailed,
                 "The JPEG data needs more than 500 passes over its picture (scan 501)",
                 {1000, 1000}},
        // 6000 such scans over 3400 x 3400 grey, about as large a progressive picture as fitted
        // in the fuzz target's memory when it had the program's limits: the pass limit ends it
        // where the work budget is far off.
        SeedCase{"PassLimitAtTheFuzzTargetsLargestOnce",
                 "pass_limit_3400x3400.jpg",
                 JpegImageResult::TooLarge,
                 "",
                 JpegImageResult::DecodeFailed,
                 "The JPEG data needs more than 500 passes over its picture (scan 501)",
                 {3400, 3400}},
        // Its coefficients did not fit in what 64 MiB left beside the bitmaps; with memory
        // enough, libjpeg finds a scan without its quantisation table.
        SeedCase{"ProgressiveCoefficients",
                 "regression_progressive_coefficients_1584x9217.jpg",
                 JpegImageResult::TooLarge,
                 "",
                 JpegImageResult::DecodeFailed,
                 "",
                 {1584, 9217}},
        // 3000 empty scans over 128 x 128 grey (256 blocks), smaller than the fuzz target's A4:
        // its pass limit ends them at the 501st, far below its work budget, as the program's
        // does.
        SeedCase{"PassLimitInTheFuzzTarget",
                 "pass_limit_128x128.jpg",
                 JpegImageResult::DecodeFailed,
                 "The JPEG data needs more than 500 passes over its picture (scan 501)",
                 JpegImageResult::DecodeFailed,
                 "The JPEG data needs more than 500 passes over its picture (scan 501)",
                 {128, 128}},
        // The same over 320 x 320 grey (1600 blocks), about as large a progressive grey picture
        // as fits in the fuzz target's memory: its work budget of 398 889 blocks ends them at
        // scan 250, long before its pass limit; the program's pass limit at the 501st.
        SeedCase{"WorkBudgetInTheFuzzTarget",
                 "work_budget_320x320.jpg",
                 JpegImageResult::DecodeFailed,
                 "The JPEG data needs more decoding than 398889 blocks (scan 250)",
                 JpegImageResult::DecodeFailed,
                 "The JPEG data needs more than 500 passes over its picture (scan 501)",
                 {320, 320}},
        // A header of 512 x 512 grey without data: as many pixels as the fuzz target takes, but
        // bitmaps of 1.8 MB, more than its memory; the program decodes it (grey, truncated).
        SeedCase{"MemoryInTheFuzzTarget",
                 "bomb_header_512x512.jpg",
                 JpegImageResult::TooLarge,
                 "",
                 JpegImageResult::Decoded,
                 "",
                 {512, 512}},
        // 60000 x 5: bitmaps of 900 KB, within the fuzz target's memory, but more pixels than it
        // takes.
        SeedCase{"PixelsInTheFuzzTarget",
                 "pixel_limit_60000x5.jpg",
                 JpegImageResult::TooLarge,
                 "",
                 JpegImageResult::Decoded,
                 "",
                 {60000, 5}},
        // A progressive colour picture (4:4:4) of 300 x 300: its bitmaps fit in the fuzz target's
        // memory, its coefficient store (554 KB) not in what they leave; the program decodes it.
        SeedCase{"ProgressiveCoefficientsInTheFuzzTarget",
                 "progressive_coefficients_300x300.jpg",
                 JpegImageResult::DecodeFailed,
                 "Backing store not supported",
                 JpegImageResult::Decoded,
                 "",
                 {300, 300}}),
    [](const auto& info) { return info.param.name; });

// The same decode from a file read a block at a time as from its bytes in memory; a read error
// makes the file unreadable wherever it happens.
TEST(JpegImageFromFile, DecodesAsFromMemoryAndFailsOnAReadError) {
    const QByteArray jpeg = encodeRgbJpeg(300, 200, gradient);
    QBuffer file;
    file.setData(jpeg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const JpegImageResult fromFile = decodeJpegImage(file, file.size(), -1);
    ASSERT_EQ(fromFile.outcome, JpegImageResult::Decoded) << fromFile.error.toStdString();
    EXPECT_EQ(fromFile.image, decodeJpegImage(jpeg, -1).image);

    QBuffer closed;  // reading a device that is not open fails
    closed.setData(jpeg);
    const JpegImageResult unreadable = decodeJpegImage(closed, -1, -1);
    EXPECT_EQ(unreadable.outcome, JpegImageResult::Unreadable);
    EXPECT_TRUE(unreadable.image.isNull());
}

struct FitCase {
    const char* name;
    QSize size;
    qint64 available;
    bool fits;
};

class PictureFits : public ::testing::TestWithParam<FitCase> {};

TEST_P(PictureFits, WeighsPixelsAndMemory) {
    const FitCase& c = GetParam();
    EXPECT_EQ(pictureFits(c.size, c.available), c.fits);
}

constexpr qint64 kPlenty = qint64(1) << 50;

// 1920 x 1080: 5760 x 1080 = 6 220 800 bytes full size, 1000 x 562 x 4 = 2 248 000 reduced.
// 3 x 1: 9 bytes padded to 12, plus 3 x 1 x 4 reduced.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFits,
    ::testing::Values(FitCase{"AtThePixelLimit", {32768, 32768}, kPlenty, true},
                      FitCase{"OneRowOverThePixelLimit", {32768, 32769}, kPlenty, false},
                      FitCase{"MemoryUnknown", {32768, 32768}, -1, true},
                      FitCase{"OverTheLimitMemoryUnknown", {65000, 65000}, -1, false},
                      FitCase{"ExactlyEnoughMemory", {1920, 1080}, 8468800, true},
                      FitCase{"OneByteShort", {1920, 1080}, 8468799, false},
                      FitCase{"RowPaddingCounts", {3, 1}, 24, true},
                      FitCase{"RowPaddingCountsShort", {3, 1}, 23, false},
                      FitCase{"NoPicture", {0, 0}, 0, true}),
    [](const auto& info) { return info.param.name; });

// The largest picture taken is a gigapixel (32768 x 32768) whatever the memory: a header claiming
// a row more is refused from the header alone also where the memory would hold it, or is not
// known, and a file of it leaves an empty picture.
TEST(PictureLimits, OverAGigapixelIsRefusedWhateverTheMemory) {
    const QByteArray claim = bombJpegHeader(32768, 32769);
    for (const qint64 memory : {kPlenty, qint64(-1)}) {
        const JpegImageResult result = decodeJpegImage(claim, memory);
        EXPECT_EQ(result.outcome, JpegImageResult::TooLarge) << memory;
        EXPECT_EQ(result.headerSize, QSize(32768, 32769));
        EXPECT_TRUE(result.image.isNull());
    }
    QBuffer file;
    file.setData(claim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PictureFile read = readPictureFile(file, [] { return kPlenty; });
    EXPECT_FALSE(read.loaded);
    ASSERT_TRUE(read.bitmap.has_value());
    EXPECT_TRUE(read.bitmap->isNull());
}

}  // namespace
