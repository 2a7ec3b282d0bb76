#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "bitmap/picture_file.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/printers.h"

namespace {

quint32 gradient(int x, int y) {
    return quint32(x * 4) << 16 | quint32(y * 5) << 8 | 0x30;
}

// What a file leaves: loaded or not, and the full-size picture after it.
enum class Bitmap { Kept, Decoded, White, Empty };

struct FileCase {
    const char* name;
    // Puts the file at the path given (nothing for a missing one).
    std::function<void(const QString& path)> make;
    bool loaded;
    Bitmap bitmap;
    QSize size;  // of the new bitmap
};

void write(const QString& path, const QByteArray& bytes) {
    writeFile(path, bytes);
}

class PictureFileKinds : public ::testing::TestWithParam<FileCase> {};

TEST_P(PictureFileKinds, LoadOrNotAndTheBitmapLeft) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("chosen.jpg"));
    const FileCase& c = GetParam();
    if (c.make)
        c.make(path);

    const PictureFile file = readPictureFile(path);

    EXPECT_EQ(file.loaded, c.loaded);
    if (c.bitmap == Bitmap::Kept) {
        EXPECT_FALSE(file.bitmap.has_value());
        return;
    }
    ASSERT_TRUE(file.bitmap.has_value());
    const QImage& bitmap = *file.bitmap;
    EXPECT_EQ(bitmap.size(), c.size);
    switch (c.bitmap) {
        case Bitmap::Empty:
            EXPECT_TRUE(bitmap.isNull());
            break;
        case Bitmap::White:
            EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
            for (const QPoint p : {QPoint(0, 0), QPoint(c.size.width() - 1, c.size.height() - 1)})
                EXPECT_EQ(bitmap.pixel(p), qRgb(255, 255, 255));
            break;
        case Bitmap::Decoded:
            EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
            break;
        case Bitmap::Kept:
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureFileKinds,
    ::testing::Values(
        FileCase{"Jpeg",
                 [](const QString& p) { write(p, encodeRgbJpeg(61, 43, gradient)); },
                 true,
                 Bitmap::Decoded,
                 {61, 43}},
        FileCase{
            "Truncated",
            [](const QString& p) { write(p, truncatedJpeg(encodeRgbJpeg(64, 64, gradient), 0.4)); },
            true,
            Bitmap::Decoded,
            {64, 64}},
        FileCase{"Missing", nullptr, false, Bitmap::Kept, {}},
        FileCase{"Folder",
                 [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); },
                 false,
                 Bitmap::Kept,
                 {}},
        FileCase{
            "Pipe",
            [](const QString& p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
            false,
            Bitmap::Kept,
            {}},
        FileCase{"Device",
                 [](const QString& p) { ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, p)); },
                 false,
                 Bitmap::Kept,
                 {}},
        FileCase{
            "Text", [](const QString& p) { write(p, "Flatbed;24\r\n"); }, false, Bitmap::Kept, {}},
        FileCase{"Empty", [](const QString& p) { write(p, {}); }, false, Bitmap::Empty, {0, 0}},
        FileCase{"Undecodable",
                 [](const QString& p) { write(p, undecodableJpeg()); },
                 false,
                 Bitmap::White,
                 {48, 32}},
        FileCase{"Bomb",
                 [](const QString& p) { write(p, bombJpegHeader(65000, 65000)); },
                 false,
                 Bitmap::Empty,
                 {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The memory free is asked for twice: before the file is read (a file larger than it is refused
// unread) and before decoding (a picture whose bitmaps do not fit is refused from its header).
TEST(PictureFileMemory, TheMemoryFreeDecidesAtBothSteps) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("scan.jpg"));
    const QByteArray jpeg = encodeRgbJpeg(200, 100, gradient);
    writeFile(path, jpeg);

    std::vector<qint64> answers;
    int asked = 0;
    const auto memory = [&] { return answers[static_cast<std::size_t>(asked++)]; };

    answers = {jpeg.size() - 1};  // the file itself does not fit
    EXPECT_FALSE(readPictureFile(path, memory).bitmap.has_value());
    EXPECT_EQ(asked, 1);

    asked = 0;
    answers = {jpeg.size(), 1000};  // read, but 200 x 100 x 3 bytes do not fit
    const PictureFile tooLarge = readPictureFile(path, memory);
    EXPECT_FALSE(tooLarge.loaded);
    ASSERT_TRUE(tooLarge.bitmap.has_value());
    EXPECT_TRUE(tooLarge.bitmap->isNull());
    EXPECT_EQ(asked, 2);

    asked = 0;
    answers = {-1, -1};  // unknown: no limit
    EXPECT_TRUE(readPictureFile(path, memory).loaded);
}

// A file on disk whose reads can be interfered with: before each read, `beforeRead` is told how
// many bytes have been read so far and may change the file meanwhile, or make the read fail.
class HookedFile : public QFile {
public:
    using QFile::QFile;
    std::function<bool(qint64 readSoFar)> beforeRead;  // false: the read fails
    qint64 readSoFar = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (beforeRead && !beforeRead(readSoFar))
            return -1;
        const qint64 n = QFile::readData(data, maxSize);
        readSoFar += std::max<qint64>(n, 0);
        return n;
    }
};

quint32 noise(int x, int y) {
    quint32 h = quint32(x) * 2654435761u ^ quint32(y) * 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    return h ^ (h >> 16);
}

constexpr qint64 kBlock = JpegReader::kReadBlockBytes;

struct ChangeCase {
    const char* name;
    double onDisk;  // the part of the picture's file there when it is opened
    // Called before each read with the path and the bytes read so far; false fails the read.
    std::function<bool(const QString& path, qint64 readSoFar)> change;
    // What comes of it: the picture that many first bytes of the file decode to (kAtOpen: as
    // many as there were when it was opened); nullopt: the picture there was is kept, or with
    // `empty`, an empty bitmap is left.
    std::optional<qint64> decodedFrom;
    bool empty = false;
};

constexpr qint64 kAtOpen = -1;

void resizeFile(const QString& path, qint64 size) {
    QFile other(path);
    ASSERT_TRUE(other.resize(size));
}

void append(const QString& path, const QByteArray& bytes) {
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::Append));
    ASSERT_EQ(other.write(bytes), bytes.size());
}

class PictureFileChanging : public ::testing::TestWithParam<ChangeCase> {};

// Whatever happens to the file while it is read: a picture or a refusal, never a crash or a read
// without end, and nothing read beyond the size the file had when it was opened.
TEST_P(PictureFileChanging, IsRefusedOrDecodedAsFarAsItWasThere) {
    const ChangeCase& c = GetParam();
    const QByteArray jpeg = encodeRgbJpeg(640, 480, noise, 95);
    ASSERT_GT(jpeg.size(), 4 * kBlock);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("scan.jpg"));
    const qint64 atOpen = static_cast<qint64>(c.onDisk * double(jpeg.size()));
    writeFile(path, jpeg.left(atOpen));

    HookedFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    file.beforeRead = [&](qint64 readSoFar) { return c.change(path, readSoFar); };
    const PictureFile result = readPictureFile(file, [] { return qint64(-1); });

    EXPECT_LE(file.readSoFar, atOpen);
    if (!c.decodedFrom && !c.empty) {
        EXPECT_FALSE(result.loaded);
        EXPECT_FALSE(result.bitmap.has_value());
        return;
    }
    ASSERT_TRUE(result.bitmap.has_value());
    if (c.empty) {
        EXPECT_FALSE(result.loaded);
        EXPECT_TRUE(result.bitmap->isNull());
        return;
    }
    EXPECT_TRUE(result.loaded);
    const qint64 decodedFrom = *c.decodedFrom == kAtOpen ? atOpen : *c.decodedFrom;
    const JpegImageResult expected = decodeJpegImage(jpeg.left(decodedFrom), -1);
    ASSERT_EQ(expected.outcome, JpegImageResult::Decoded);
    EXPECT_EQ(*result.bitmap, expected.image);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureFileChanging,
    ::testing::Values(
        ChangeCase{"Unchanged", 1.0, [](const QString&, qint64) { return true; }, kAtOpen},
        // Bytes appended are not waited for: the file ends where it ended when opened.
        ChangeCase{"GrowsWithTheRestOfItsPicture", 0.5,
                   [](const QString& path, qint64 readSoFar) {
                       if (readSoFar == kBlock)
                           append(path, encodeRgbJpeg(640, 480, noise, 95)
                                            .mid(encodeRgbJpeg(640, 480, noise, 95).size() / 2));
                       return true;
                   },
                   kAtOpen},
        // Another program writing on and on (here for 64 blocks, which libjpeg would read
        // through in search of the end): read no further than the file was at the start.
        ChangeCase{"GrowsWithoutEnd", 0.5,
                   [](const QString& path, qint64 readSoFar) {
                       if (readSoFar < 64 * kBlock)
                           append(path, QByteArray(kBlock, '\0'));
                       return true;
                   },
                   kAtOpen},
        ChangeCase{"ShrinksWhileRead", 1.0,
                   [](const QString& path, qint64 readSoFar) {
                       if (readSoFar == kBlock)
                           resizeFile(path, 2 * kBlock + 1000);
                       return true;
                   },
                   2 * kBlock + 1000},
        ChangeCase{"ShrinksBelowWhatWasRead", 1.0,
                   [](const QString& path, qint64 readSoFar) {
                       if (readSoFar == 2 * kBlock)
                           resizeFile(path, 1000);
                       return true;
                   },
                   2 * kBlock},
        ChangeCase{"EmptiedBeforeTheFirstRead", 1.0,
                   [](const QString& path, qint64 readSoFar) {
                       if (readSoFar == 0)
                           resizeFile(path, 0);
                       return true;
                   },
                   std::nullopt, true},
        ChangeCase{"ReadErrorInTheHeader", 1.0, [](const QString&, qint64) { return false; },
                   std::nullopt},
        ChangeCase{"ReadErrorMidFile", 1.0,
                   [](const QString&, qint64 readSoFar) { return readSoFar < 2 * kBlock; },
                   std::nullopt},
        ChangeCase{"ReadErrorAtTheEnd", 1.0,
                   [](const QString&, qint64 readSoFar) { return readSoFar < 4 * kBlock; },
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
