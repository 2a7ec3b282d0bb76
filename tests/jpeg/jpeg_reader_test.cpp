#include <gtest/gtest.h>

#include <QIODevice>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/jpeg_reader.h"
#include "support/piece_device.h"
#include "tests/jpeg/libjpeg_probe.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/printers.h"

namespace {

// Rows handed to the reader, each with a guard band after it, and the order they were asked for.
class RowSink {
public:
    static constexpr int kGuard = 16;

    RowSink(int width, int height, unsigned char fill)
        : width_(width),
          stride_(width * 3 + kGuard),
          bytes_(static_cast<std::size_t>(stride_) * height, fill) {}

    std::function<unsigned char*(int)> rowAt() {
        return [this](int y) {
            asked_.push_back(y);
            return bytes_.data() + static_cast<std::size_t>(y) * stride_;
        };
    }
    const std::vector<int>& asked() const { return asked_; }
    const unsigned char* pixel(int x, int y) const {
        return bytes_.data() + static_cast<std::size_t>(y) * stride_ + 3 * x;
    }
    // True if nothing was written past the end of any row.
    bool guardsIntact(unsigned char fill) const {
        for (std::size_t y = 0; y * stride_ < bytes_.size(); ++y) {
            for (int i = 0; i < kGuard; ++i) {
                if (bytes_[y * stride_ + 3 * width_ + i] != fill) {
                    return false;
                }
            }
        }
        return true;
    }
    // The pixel bytes alone, without the guards.
    std::vector<unsigned char> pixels() const {
        std::vector<unsigned char> out;
        for (std::size_t y = 0; y * stride_ < bytes_.size(); ++y) {
            const auto* row = bytes_.data() + y * stride_;
            out.insert(out.end(), row, row + 3 * width_);
        }
        return out;
    }

private:
    int width_;
    int stride_;
    std::vector<unsigned char> bytes_;
    std::vector<int> asked_;
};

std::vector<int> topToBottom(int height) {
    std::vector<int> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<std::size_t>(y)] = y;
    }
    return rows;
}

// Decodes `jpeg` twice, into rows prefilled with 0x00 and with 0xff: the two agree only if every
// byte of every row was written. Checks the guards and that each row was asked for once, in order.
std::vector<unsigned char> decodeCompletely(const QByteArray& jpeg, int width, int height) {
    std::vector<unsigned char> results[2];
    const unsigned char fills[2] = {0x00, 0xff};
    for (int i = 0; i < 2; ++i) {
        JpegReader reader(jpeg);
        EXPECT_TRUE(reader.readHeader()) << reader.errorText().toStdString();
        RowSink sink(width, height, fills[i]);
        EXPECT_TRUE(reader.decodeRgb(sink.rowAt())) << reader.errorText().toStdString();
        EXPECT_TRUE(reader.errorText().isEmpty()) << reader.errorText().toStdString();
        EXPECT_EQ(sink.asked(), topToBottom(height));
        EXPECT_TRUE(sink.guardsIntact(fills[i]));
        results[i] = sink.pixels();
    }
    EXPECT_EQ(results[0], results[1]) << "some bytes were not written";
    return results[0];
}

quint32 gradient(int x, int y) {
    return quint32(x * 255 / 63) << 16 | quint32(y * 255 / 47) << 8 | quint32(255 - x * 2);
}

struct HeaderCase {
    const char* name;
    QByteArray (*make)();
    int width;
    int height;
    JpegColor color;
};

class JpegReaderHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(JpegReaderHeader, GivesSizeAndColourBeforeAnyDecoding) {
    const HeaderCase& c = GetParam();
    const QByteArray jpeg = c.make();
    JpegReader reader(jpeg);
    ASSERT_TRUE(reader.readHeader()) << reader.errorText().toStdString();
    EXPECT_EQ(reader.width(), c.width);
    EXPECT_EQ(reader.height(), c.height);
    EXPECT_EQ(reader.color(), c.color);
    EXPECT_TRUE(reader.errorText().isEmpty());
    // A second call answers from what was read.
    EXPECT_TRUE(reader.readHeader());
    EXPECT_EQ(reader.width(), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegReaderHeader,
    ::testing::Values(
        HeaderCase{"Rgb", [] { return encodeRgbJpeg(64, 48, gradient); }, 64, 48, JpegColor::Rgb},
        HeaderCase{"Progressive", [] { return encodeRgbJpeg(31, 7, gradient, 80, true); }, 31, 7,
                   JpegColor::Rgb},
        HeaderCase{"Grey", [] { return encodeGreyJpeg(5, 9, [](int, int) { return quint8(7); }); },
                   5, 9, JpegColor::Grey},
        HeaderCase{"Cmyk", [] { return encodeCmykJpeg(17, 3, [](int, int) { return 0u; }); }, 17, 3,
                   JpegColor::Cmyk},
        HeaderCase{"Ycck",
                   [] {
                       return encodeCmykJpeg(
                           3, 17, [](int, int) { return 0u; }, 90, true);
                   },
                   3, 17, JpegColor::Cmyk},
        // No scan data at all: the header alone must be enough.
        HeaderCase{"ScanDataMissing",
                   [] { return truncatedJpeg(encodeRgbJpeg(64, 48, gradient), 0.0); }, 64, 48,
                   JpegColor::Rgb},
        HeaderCase{"Bomb", [] { return bombJpegHeader(65000, 65000); }, 65000, 65000,
                   JpegColor::Grey}),
    [](const auto& info) { return info.param.name; });

struct NoHeaderCase {
    const char* name;
    QByteArray bytes;
};

class JpegReaderNoHeader : public ::testing::TestWithParam<NoHeaderCase> {};

TEST_P(JpegReaderNoHeader, RefusesAndDecodesNothing) {
    const QByteArray bytes = GetParam().bytes;
    JpegReader reader(bytes);
    EXPECT_FALSE(reader.readHeader());
    EXPECT_FALSE(reader.errorText().isEmpty());
    EXPECT_EQ(reader.width(), 0);
    EXPECT_EQ(reader.height(), 0);
    bool asked = false;
    EXPECT_FALSE(reader.decodeRgb([&](int) -> unsigned char* {
        asked = true;
        return nullptr;
    }));
    EXPECT_FALSE(asked);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, JpegReaderNoHeader,
    ::testing::Values(NoHeaderCase{"Empty", QByteArray()},
                      NoHeaderCase{"Text", QByteArray("Length;Size\r\n1;2\r\n")},
                      NoHeaderCase{"Png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
                      NoHeaderCase{"StartOfImageOnly", QByteArray("\xff\xd8", 2)},
                      NoHeaderCase{"CutBeforeTheFrame", encodeRgbJpeg(16, 16, gradient).left(30)},
                      NoHeaderCase{"SideBeyondLibjpegsLimit", bombJpegHeader(65535, 8)}),
    [](const auto& info) { return info.param.name; });

TEST(JpegReaderDecode, RgbPixelsComeOutWithinJpegTolerance) {
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::vector<unsigned char> rgb =
            decodeCompletely(encodeRgbJpeg(64, 48, gradient, 95, progressive), 64, 48);
        ASSERT_EQ(rgb.size(), 64u * 48 * 3);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const unsigned char* p = &rgb[static_cast<std::size_t>(y * 64 + x) * 3];
                const quint32 want = gradient(x, y);
                ASSERT_LE(std::abs(p[0] - int(want >> 16)), 8) << x << "," << y;
                ASSERT_LE(std::abs(p[1] - int(want >> 8 & 0xff)), 8) << x << "," << y;
                ASSERT_LE(std::abs(p[2] - int(want & 0xff)), 8) << x << "," << y;
            }
        }
    }
}

TEST(JpegReaderDecode, RgbPixelsAreWhatLibjpegDelivers) {
    const QByteArray jpeg = encodeRgbJpeg(37, 21, gradient, 75);
    const LibjpegProbe probe = probeJpeg(jpeg, true, JCS_RGB);
    ASSERT_TRUE(probe.decoded);
    EXPECT_EQ(decodeCompletely(jpeg, 37, 21), probe.pixels);
}

TEST(JpegReaderDecode, GreyGivesEqualChannels) {
    const auto grey = [](int x, int y) { return quint8(x * 8 + y); };
    const QByteArray jpeg = encodeGreyJpeg(30, 11, grey, 95);
    const LibjpegProbe probe = probeJpeg(jpeg, true, JCS_GRAYSCALE);
    ASSERT_TRUE(probe.decoded);
    const std::vector<unsigned char> rgb = decodeCompletely(jpeg, 30, 11);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 30; ++x) {
            const unsigned char* p = &rgb[static_cast<std::size_t>(y * 30 + x) * 3];
            ASSERT_EQ(p[0], *probe.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(p[1], p[0]) << x << "," << y;
            ASSERT_EQ(p[2], p[0]) << x << "," << y;
            ASSERT_LE(std::abs(p[0] - grey(x, y)), 4) << x << "," << y;
        }
    }
}

struct CmykCase {
    const char* name;
    quint32 cmyk;  // 0xCCMMYYKK
    bool ycck;
    quint32 rgb;  // C*K/255, M*K/255, Y*K/255 of the nominal values
};

class JpegReaderCmyk : public ::testing::TestWithParam<CmykCase> {};

TEST_P(JpegReaderCmyk, FlatColourFollowsTheChannelTimesBlackFormula) {
    const CmykCase& c = GetParam();
    const QByteArray jpeg = encodeCmykJpeg(
        16, 16, [&](int, int) { return c.cmyk; }, 100, c.ycck);
    const LibjpegProbe probe = probeJpeg(jpeg, true, JCS_CMYK);
    ASSERT_TRUE(probe.decoded);
    const std::vector<unsigned char> rgb = decodeCompletely(jpeg, 16, 16);
    for (int i = 0; i < 16 * 16; ++i) {
        const unsigned char* delivered = &probe.pixels[static_cast<std::size_t>(i) * 4];
        const unsigned char* p = &rgb[static_cast<std::size_t>(i) * 3];
        // Exactly the formula on what libjpeg delivered...
        for (int ch = 0; ch < 3; ++ch) {
            ASSERT_EQ(p[ch], delivered[ch] * delivered[3] / 255) << "pixel " << i << " ch " << ch;
        }
        // ...and, the file being flat and at quality 100, close to the formula on the nominal
        // values.
        ASSERT_LE(std::abs(p[0] - int(c.rgb >> 16)), 2) << "pixel " << i;
        ASSERT_LE(std::abs(p[1] - int(c.rgb >> 8 & 0xff)), 2) << "pixel " << i;
        ASSERT_LE(std::abs(p[2] - int(c.rgb & 0xff)), 2) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FlatColours, JpegReaderCmyk,
    ::testing::Values(CmykCase{"FullBlackKeepsChannels", 0xff8040ff, false, 0xff8040},
                      CmykCase{"NoBlackGivesBlack", 0xffffff00, false, 0x000000},
                      CmykCase{"HalfBlack", 0xffffff80, false, 0x808080},
                      CmykCase{"NoChannelsGiveBlack", 0x000000ff, false, 0x000000},
                      CmykCase{"QuotientIsTruncated", 0x03050780, false, 0x010203},
                      CmykCase{"Mixed", 0xc8643280, false, 0x643219},
                      CmykCase{"MixedAsYcck", 0xc8643280, true, 0x643219},
                      CmykCase{"AllWhite", 0xffffffff, true, 0xffffff}),
    [](const auto& info) { return info.param.name; });

TEST(JpegReaderDecode, TruncatedFileDecodesEveryRowOnce) {
    const QByteArray whole = encodeRgbJpeg(64, 48, gradient, 95);
    for (const double keep : {0.0, 0.3, 0.7}) {
        SCOPED_TRACE(keep);
        const std::vector<unsigned char> rgb = decodeCompletely(truncatedJpeg(whole, keep), 64, 48);
        if (keep > 0.2) {
            // The top-left pixel came before the cut.
            EXPECT_LE(std::abs(rgb[0] - int(gradient(0, 0) >> 16)), 8);
            EXPECT_LE(std::abs(rgb[2] - int(gradient(0, 0) & 0xff)), 8);
        }
    }
}

TEST(JpegReaderDecode, FatalErrorGivesFalseWithLibjpegsText) {
    const QByteArray jpeg = undecodableJpeg();
    JpegReader reader(jpeg);
    ASSERT_TRUE(reader.readHeader());
    EXPECT_EQ(reader.width(), 48);
    EXPECT_EQ(reader.height(), 32);
    RowSink sink(48, 32, 0);
    EXPECT_FALSE(reader.decodeRgb(sink.rowAt()));
    EXPECT_EQ(reader.errorText(), QString::fromStdString(probeJpeg(jpeg).error));
    EXPECT_TRUE(sink.guardsIntact(0));
    // The size stays known for whoever reports the failure.
    EXPECT_EQ(reader.width(), 48);
}

// A progressive 1000 x 1000 grey file needs a coefficient store of 2 000 000 bytes.
TEST(JpegReaderDecode, AMemoryLimitBelowTheCoefficientStoreFailsBeforeAnyRow) {
    const QByteArray jpeg = bombJpegHeader(1000, 1000, true);
    JpegReader limited(jpeg);
    limited.setMemoryLimit(1000000);
    RowSink refused(1000, 1000, 0);
    EXPECT_FALSE(limited.decodeRgb(refused.rowAt()));
    EXPECT_FALSE(limited.errorText().isEmpty());
    EXPECT_TRUE(refused.asked().empty());

    JpegReader roomy(jpeg);
    roomy.setMemoryLimit(4000000);
    RowSink decoded(1000, 1000, 0);
    EXPECT_TRUE(roomy.decodeRgb(decoded.rowAt())) << roomy.errorText().toStdString();
    EXPECT_EQ(decoded.asked(), topToBottom(1000));
}

// The work of each file counted by hand: 8 x 8 blocks per component (colour at half the width
// and height), and for a scan of several components whole MCUs of 16 x 16 pixels (4 luma and 2
// colour blocks), padding included.
struct WorkCase {
    const char* name;
    QByteArray (*make)();
    qint64 blocks;
    bool multiScan;  // all input is taken in before the first row
};

class JpegReaderWork : public ::testing::TestWithParam<WorkCase> {};

TEST_P(JpegReaderWork, CountsTheBlocksOfEveryScan) {
    const WorkCase& c = GetParam();
    const QByteArray jpeg = c.make();
    JpegReader reader(jpeg);
    ASSERT_TRUE(reader.readHeader());
    RowSink sink(reader.width(), reader.height(), 0);
    ASSERT_TRUE(reader.decodeRgb(sink.rowAt())) << reader.errorText().toStdString();
    EXPECT_EQ(reader.work(), c.blocks);
}

// The budget's edge: exactly the file's work decodes, one block less fails before libjpeg starts
// on the scan that would go past it, and so, for a file of several scans, before any row.
TEST_P(JpegReaderWork, ABudgetOfExactlyTheWorkDecodesOneBlockLessDoesNot) {
    const WorkCase& c = GetParam();
    const QByteArray jpeg = c.make();
    JpegReader atTheBudget(jpeg);
    ASSERT_TRUE(atTheBudget.readHeader());
    atTheBudget.setWorkBudget(c.blocks);
    RowSink decoded(atTheBudget.width(), atTheBudget.height(), 0);
    EXPECT_TRUE(atTheBudget.decodeRgb(decoded.rowAt())) << atTheBudget.errorText().toStdString();
    EXPECT_EQ(decoded.asked(), topToBottom(atTheBudget.height()));

    JpegReader overTheBudget(jpeg);
    overTheBudget.setWorkBudget(c.blocks - 1);
    RowSink refused(atTheBudget.width(), atTheBudget.height(), 0);
    EXPECT_FALSE(overTheBudget.decodeRgb(refused.rowAt()));
    EXPECT_TRUE(overTheBudget.errorText().startsWith(
        QStringLiteral("The JPEG data needs more decoding than %1 blocks").arg(c.blocks - 1)))
        << overTheBudget.errorText().toStdString();
    if (c.multiScan) {
        EXPECT_TRUE(refused.asked().empty());
    }
    EXPECT_LE(overTheBudget.work() - c.blocks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegReaderWork,
    ::testing::Values(
        // One scan of 4 x 3 MCUs.
        WorkCase{"Baseline", [] { return encodeRgbJpeg(64, 48, gradient); }, 72, false},
        // 4 x 2 blocks of grey, the last ones partly outside the picture.
        WorkCase{"Grey",
                 [] { return encodeGreyJpeg(30, 11, [](int x, int) { return quint8(x); }); }, 8,
                 false},
        // libjpeg's standard script on 72 x 40: luma 9 x 5 = 45 blocks, colour 5 x 3 = 15 each,
        // 5 x 3 MCUs = 90 blocks in each of the two DC scans: 2 x 90 + 4 x 45 + 4 x 15.
        WorkCase{"StandardProgression", [] { return encodeRgbJpeg(72, 40, gradient, 90, true); },
                 420, true},
        // 40 empty scans of 8 x 6 grey blocks.
        WorkCase{"EmptyScans", [] { return manyScansJpeg(64, 48, 40); }, 40 * 48, true},
        // 1001 x 651: 63 x 41 MCUs of 6 blocks for each of the 3 DC scans; luma 126 x 82 blocks,
        // colour 63 x 41 each, in 3 x 63 scans of one coefficient each.
        WorkCase{"570Scans", [] { return refinedScansJpeg(1001, 651, gradient); },
                 3 * (63 * 41 * 6) + 3 * 63 * (126 * 82 + 2 * 63 * 41), true}),
    [](const auto& info) { return info.param.name; });

// The pass limit weighs the work against the picture's own blocks (all components, whole blocks):
// at a limit of exactly the file's passes it decodes, at one fewer it is refused.
struct PassCase {
    const char* name;
    std::function<QByteArray()> make;
    int passes;  // work / the picture's blocks, rounded up
};

class JpegReaderPasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(JpegReaderPasses, ALimitOfExactlyThePassesDecodesOneFewerDoesNot) {
    const PassCase& c = GetParam();
    const QByteArray jpeg = c.make();
    JpegReader atTheLimit(jpeg);
    ASSERT_TRUE(atTheLimit.readHeader());
    atTheLimit.setPassLimit(c.passes);
    RowSink decoded(atTheLimit.width(), atTheLimit.height(), 0);
    EXPECT_TRUE(atTheLimit.decodeRgb(decoded.rowAt())) << atTheLimit.errorText().toStdString();

    JpegReader overTheLimit(jpeg);
    overTheLimit.setPassLimit(c.passes - 1);
    RowSink refused(atTheLimit.width(), atTheLimit.height(), 0);
    EXPECT_FALSE(overTheLimit.decodeRgb(refused.rowAt()));
    EXPECT_TRUE(overTheLimit.errorText().startsWith(
        QStringLiteral("The JPEG data needs more than %1 passes over its picture")
            .arg(c.passes - 1)))
        << overTheLimit.errorText().toStdString();
    EXPECT_TRUE(refused.asked().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegReaderPasses,
    ::testing::Values(
        // 40 scans, each over all 8 x 6 blocks of the grey picture.
        PassCase{"EmptyScans", [] { return manyScansJpeg(64, 48, 40); }, 40},
        // 420 blocks of work (see JpegReaderWork) over 45 + 15 + 15 blocks: 5.6 passes.
        PassCase{"StandardProgression", [] { return encodeRgbJpeg(72, 40, gradient, 90, true); },
                 6},
        // 2 975 616 blocks over 126 x 82 + 2 x 63 x 41 = 15 498: exactly 192 passes.
        PassCase{"570Scans", [] { return refinedScansJpeg(1001, 651, gradient); }, 192}),
    [](const auto& info) { return info.param.name; });

// By default 500 passes are taken: thousands of scans over the whole of a small picture end at
// the 501st, long before the budget of blocks is reached.
TEST(JpegReaderPasses, TheDefaultTakesFiveHundred) {
    const QByteArray five = manyScansJpeg(16, 16, 500);
    JpegReader reader(five);
    RowSink sink(16, 16, 0);
    EXPECT_TRUE(reader.decodeRgb(sink.rowAt())) << reader.errorText().toStdString();

    const QByteArray more = manyScansJpeg(16, 16, 3000);
    JpegReader refused(more);
    RowSink none(16, 16, 0);
    EXPECT_FALSE(refused.decodeRgb(none.rowAt()));
    EXPECT_EQ(refused.errorText(),
              "The JPEG data needs more than 500 passes over its picture (scan 501)");
    EXPECT_EQ(refused.work(), 501 * 4);
}

// A small picture may have many scans: 570 scans over 1001 x 651 cost less than one pass over
// the largest scan, far within the default budget that the old limit of 500 scans refused.
TEST(JpegReaderDecode, ManyScansOfASmallPictureDecodeWithinTheDefaultBudget) {
    const QByteArray jpeg = refinedScansJpeg(1001, 651, gradient);
    const LibjpegProbe probe = probeJpeg(jpeg, true, JCS_RGB);
    ASSERT_TRUE(probe.decoded) << probe.error;
    EXPECT_EQ(decodeCompletely(jpeg, 1001, 651), probe.pixels);
}

TEST(JpegReaderDecode, ReadsTheHeaderItselfWhenAskedToDecodeFirst) {
    const QByteArray jpeg = encodeRgbJpeg(8, 4, gradient);
    JpegReader reader(jpeg);
    RowSink sink(8, 4, 0);
    EXPECT_TRUE(reader.decodeRgb(sink.rowAt())) << reader.errorText().toStdString();
    EXPECT_EQ(reader.width(), 8);
    EXPECT_EQ(sink.asked(), topToBottom(4));
}

TEST(JpegReaderDecode, DecodesOnlyOnce) {
    const QByteArray jpeg = encodeRgbJpeg(8, 4, gradient);
    JpegReader reader(jpeg);
    RowSink first(8, 4, 0);
    ASSERT_TRUE(reader.decodeRgb(first.rowAt()));
    RowSink second(8, 4, 0);
    EXPECT_FALSE(reader.decodeRgb(second.rowAt()));
    EXPECT_FALSE(reader.errorText().isEmpty());
    EXPECT_TRUE(second.asked().empty());
}

TEST(JpegReaderDecode, WritesNothingToStandardError) {
    // libjpeg's default handler prints warnings for damaged data and messages for fatal errors.
    ::testing::internal::CaptureStderr();
    {
        const QByteArray truncated = truncatedJpeg(encodeRgbJpeg(32, 32, gradient), 0.5);
        JpegReader reader(truncated);
        RowSink sink(32, 32, 0);
        EXPECT_TRUE(reader.decodeRgb(sink.rowAt()));
        const QByteArray broken = undecodableJpeg();
        JpegReader failing(broken);
        RowSink other(48, 32, 0);
        EXPECT_FALSE(failing.decodeRgb(other.rowAt()));
        const QByteArray text("not a picture");
        EXPECT_FALSE(JpegReader(text).readHeader());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

quint32 noise(int x, int y) {
    quint32 h = quint32(x) * 2654435761u ^ quint32(y) * 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    return h ^ (h >> 16);
}

// `jpeg` with `count` application segments of `size` bytes each after its start marker, of a
// kind libjpeg skips unread: its source must skip them across its blocks. They hold end markers,
// so that a skip that falls short ends the file there.
QByteArray withSkippedSegments(const QByteArray& jpeg, int count, int size) {
    QByteArray segments;
    for (int i = 0; i < count; ++i) {
        const int length = size - 2;  // counts itself, not the marker
        segments += QByteArray("\xFF\xE2", 2);
        segments += char(length >> 8);
        segments += char(length & 0xff);
        segments += QByteArray("\xFF\xD9").repeated((length - 2) / 2);
    }
    return jpeg.left(2) + segments + jpeg.mid(2);
}

// Decodes `jpeg` from memory, the reference for every decode from a device.
std::vector<unsigned char> decodedFromMemory(const QByteArray& jpeg) {
    JpegReader reader(jpeg);
    EXPECT_TRUE(reader.readHeader());
    RowSink sink(reader.width(), reader.height(), 0);
    EXPECT_TRUE(reader.decodeRgb(sink.rowAt())) << reader.errorText().toStdString();
    return sink.pixels();
}

// A file is read a block of 64 KiB at a time while it decodes (docs/architecture.md): the
// memory a read takes stays that small however large the file, and the first rows come after a
// block or two of it.
constexpr qint64 kBlock = 64 * 1024;

struct DeviceCase {
    const char* name;
    QByteArray (*make)();
    qint64 piece;
};

class JpegReaderDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(JpegReaderDevice, DecodesWhatTheSameBytesInMemoryDecodeTo) {
    const DeviceCase& c = GetParam();
    const QByteArray jpeg = c.make();
    ASSERT_GT(jpeg.size(), 2 * kBlock) << "a file of several blocks";
    PieceDevice device(jpeg, c.piece);
    JpegReader reader(device, -1);
    ASSERT_TRUE(reader.readHeader()) << reader.errorText().toStdString();
    RowSink sink(reader.width(), reader.height(), 0);
    ASSERT_TRUE(reader.decodeRgb(sink.rowAt())) << reader.errorText().toStdString();
    EXPECT_EQ(sink.asked(), topToBottom(reader.height()));
    EXPECT_EQ(sink.pixels(), decodedFromMemory(jpeg));
    EXPECT_EQ(reader.bytesRead(), device.offset());
    EXPECT_LE(device.largestAsked(), kBlock);
    EXPECT_FALSE(reader.readFailed());
    EXPECT_FALSE(reader.sourceWasEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Sources, JpegReaderDevice,
    ::testing::Values(
        DeviceCase{"Baseline", [] { return encodeRgbJpeg(400, 300, noise, 95); },
                   JpegReader::kReadBlockBytes},
        DeviceCase{"BaselineInPiecesOf1000", [] { return encodeRgbJpeg(400, 300, noise, 95); },
                   1000},
        DeviceCase{"ProgressiveByteByByte", [] { return encodeRgbJpeg(600, 400, noise, 95, true); },
                   1},
        DeviceCase{"SegmentsSkippedAcrossBlocks",
                   [] { return withSkippedSegments(encodeRgbJpeg(64, 48, gradient), 3, 60000); },
                   JpegReader::kReadBlockBytes},
        DeviceCase{"SegmentsSkippedInPiecesOf777",
                   [] { return withSkippedSegments(encodeRgbJpeg(64, 48, gradient), 3, 60000); },
                   777},
        DeviceCase{"Cmyk",
                   [] {
                       return encodeCmykJpeg(
                           300, 300, [](int x, int y) { return noise(x, y); }, 95);
                   },
                   JpegReader::kReadBlockBytes}),
    [](const auto& info) { return info.param.name; });

// Rows come while the file is still being read: its bytes are never all in memory at once.
TEST(JpegReaderFromDevice, TakesTheFileInAsItDecodes) {
    const QByteArray jpeg = encodeRgbJpeg(800, 800, noise, 95);
    ASSERT_GT(jpeg.size(), 8 * kBlock);
    PieceDevice device(jpeg);
    JpegReader reader(device, -1);
    std::vector<qint64> readBeforeRow;
    RowSink sink(800, 800, 0);
    const auto rowAt = sink.rowAt();
    ASSERT_TRUE(reader.decodeRgb([&](int y) {
        readBeforeRow.push_back(device.offset());
        return rowAt(y);
    }));
    EXPECT_LE(readBeforeRow.front(), 2 * kBlock);
    EXPECT_GE(readBeforeRow.back(), jpeg.size() - 2 * kBlock);
    EXPECT_EQ(device.offset(), jpeg.size());
}

// What lies beyond the bytes allowed is never read; the data ends there, as a truncated file.
TEST(JpegReaderFromDevice, ReadsNoFurtherThanAllowed) {
    const QByteArray jpeg = encodeRgbJpeg(400, 300, noise, 95);
    const qint64 allowed = jpeg.size() * 4 / 10;
    PieceDevice device(jpeg, 1000);
    JpegReader reader(device, allowed);
    RowSink sink(400, 300, 0);
    EXPECT_TRUE(reader.decodeRgb(sink.rowAt())) << reader.errorText().toStdString();
    EXPECT_EQ(sink.asked(), topToBottom(300));
    EXPECT_EQ(device.offset(), allowed);
    EXPECT_EQ(reader.bytesRead(), allowed);
    // The rows before the cut are the file's own.
    const std::vector<unsigned char> whole = decodedFromMemory(jpeg);
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 400 * 3 * 16, sink.pixels().begin()));
}

// A read error ends the decode at once: no end of data made up, no further read.
TEST(JpegReaderFromDevice, AReadErrorFailsTheHeaderOrTheDecode) {
    const QByteArray jpeg = encodeRgbJpeg(400, 300, noise, 95);
    for (const qint64 failAt : {qint64(0), qint64(100), jpeg.size() / 2, jpeg.size() - 1}) {
        SCOPED_TRACE(failAt);
        PieceDevice device(jpeg, 1000, failAt);
        JpegReader reader(device, -1);
        RowSink sink(400, 300, 0);
        // The header lies within the first piece.
        const bool headerRead = reader.readHeader();
        EXPECT_EQ(headerRead, failAt > 1000);
        if (headerRead) {
            EXPECT_FALSE(reader.decodeRgb(sink.rowAt()));
        }
        EXPECT_TRUE(reader.readFailed());
        EXPECT_FALSE(reader.sourceWasEmpty());
        EXPECT_EQ(reader.errorText(), QStringLiteral("Input file read error"));
        EXPECT_EQ(device.readsAfterFailing(), 1);
        EXPECT_EQ(reader.bytesRead(), failAt);
    }
}

TEST(JpegReaderFromDevice, NoByteToReadIsAnEmptySource) {
    PieceDevice empty{QByteArray()};
    JpegReader fromEmpty(empty, -1);
    EXPECT_FALSE(fromEmpty.readHeader());
    EXPECT_TRUE(fromEmpty.sourceWasEmpty());
    EXPECT_FALSE(fromEmpty.readFailed());

    // Nothing allowed of a file that holds a picture: as empty, and nothing read.
    PieceDevice picture(encodeRgbJpeg(8, 8, gradient));
    JpegReader nothingAllowed(picture, 0);
    EXPECT_FALSE(nothingAllowed.readHeader());
    EXPECT_TRUE(nothingAllowed.sourceWasEmpty());
    EXPECT_EQ(picture.offset(), 0);

    const QByteArray text("not a picture");
    PieceDevice notAPicture(text);
    JpegReader fromText(notAPicture, -1);
    EXPECT_FALSE(fromText.readHeader());
    EXPECT_FALSE(fromText.sourceWasEmpty());
    EXPECT_FALSE(fromText.readFailed());

    JpegReader fromNoBytes{QByteArray()};
    EXPECT_FALSE(fromNoBytes.readHeader());
    EXPECT_TRUE(fromNoBytes.sourceWasEmpty());
}

}  // namespace
