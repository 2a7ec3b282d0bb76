/*
 * Puts files of many kinds at a path, reads them with readPictureFile and checks the two things it
 * returns: whether a picture was loaded, and which bitmap, if any, replaces the current one. The
 * two are separate, because a failed read can still hand back a white or a null bitmap. A table of
 * cases covers the kinds of file, each made in its own temporary folder. A last test supplies the
 * figures for free memory itself, to see when they are asked for and what they decide.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "picture/picture_file.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/printers.h"

namespace {

// Packs red, green and blue from the high byte down: (10, 20) gives red 40, green 100 and blue 48.
quint32 gradient(int x, int y) {
    return quint32(x * 4) << 16 | quint32(y * 5) << 8 | 0x30;
}

// What a file leaves: loaded or not, and the full-size picture after it.
enum class Bitmap { Kept, Decoded, White, Empty };

// `loaded` and `bitmap` are checked separately. `size` counts for nothing when the bitmap is Kept,
// as the test returns before it looks at it.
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
    // The Missing case has no function, and calling an empty std::function would throw.
    if (c.make)
        c.make(path);

    const PictureFile file = readPictureFile(path);

    EXPECT_EQ(file.loaded, c.loaded);
    // No bitmap at all means that the picture already shown stays. This differs from a null
    // bitmap, which is present but empty.
    if (c.bitmap == Bitmap::Kept) {
        EXPECT_FALSE(file.bitmap.has_value());
        return;
    }
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(file.bitmap.has_value());
    const QImage& bitmap = *file.bitmap;
    EXPECT_EQ(bitmap.size(), c.size);
    switch (c.bitmap) {
        // A null QImage reports a size of 0 x 0, which is why these cases give {0, 0} as their
        // size.
        case Bitmap::Empty:
            EXPECT_TRUE(bitmap.isNull());
            break;
        case Bitmap::White:
            EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
            // The first and the last pixel, (0, 0) and (47, 31) in the 48 x 32 case, so a fill
            // that stops early is noticed.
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

// The pipe and the device must be turned down without being read: opening a pipe that has no
// writer blocks, and /dev/zero has no end, so the test would hang. A truncated JPEG still counts
// as loaded, at its full size. Text leaves the current picture, while an empty file replaces it
// with a null one. The 65000 x 65000 header stands for about 12.7 GB at three bytes a pixel.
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
    // Gives the next prepared answer at each call. Each list is as long as the number of questions
    // expected, since one more would index past its end.
    const auto memory = [&] { return answers[static_cast<std::size_t>(asked++)]; };

    // One byte too few. There is a single answer because the second question must not be reached,
    // and no bitmap comes back.
    answers = {jpeg.size() - 1};  // the file itself does not fit
    EXPECT_FALSE(readPictureFile(path, memory).bitmap.has_value());
    EXPECT_EQ(asked, 1);

    asked = 0;
    // Memory equal to the file's size is enough to read it. The bitmap needs 60000 bytes against
    // 1000, so this refusal, coming later, returns a null bitmap instead of none.
    answers = {jpeg.size(), 1000};  // read, but 200 x 100 x 3 bytes do not fit
    const PictureFile tooLarge = readPictureFile(path, memory);
    EXPECT_FALSE(tooLarge.loaded);
    ASSERT_TRUE(tooLarge.bitmap.has_value());
    EXPECT_TRUE(tooLarge.bitmap->isNull());
    EXPECT_EQ(asked, 2);

    // The index has to go back to 0 before each new list of answers.
    asked = 0;
    answers = {-1, -1};  // unknown: no limit
    EXPECT_TRUE(readPictureFile(path, memory).loaded);
}

}  // namespace
