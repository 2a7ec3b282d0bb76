#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

namespace {

QByteArray pattern(qint64 size) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

class AtomicFileTest : public ::testing::TestWithParam<qint64> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        target = dir.filePath(QStringLiteral("out.bin"));
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    // Writes `bytes` in pieces of 1000, as the writers do.
    void writeInPieces(const QByteArray& bytes) {
        AtomicFile file(target);
        for (qint64 at = 0; at < bytes.size(); at += 1000) {
            file.write(bytes.constData() + at, std::min<qint64>(1000, bytes.size() - at));
        }
        file.commit();
    }
    QTemporaryDir dir;
    QString target;
};

TEST_P(AtomicFileTest, ReplacesTheFileWithExactlyTheBytes) {
    const QByteArray bytes = pattern(GetParam());
    writeInPieces(bytes);
    EXPECT_EQ(readFile(target), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_P(AtomicFileTest, AShortWriteFailsAndLeavesThePreviousFile) {
    // The limit cuts the file short at any size: small enough to sit in a write buffer, or not.
    const QByteArray bytes = pattern(GetParam());
    FileSizeLimit limit(static_cast<rlim_t>(GetParam() / 2));
    ASSERT_TRUE(limit.active());
    try {
        writeInPieces(bytes);
        FAIL() << "a truncated file was reported as written";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("File too large")))
            << e.message().toStdString();
    }
    EXPECT_EQ(readFile(target), "previous");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AtomicFileTest,
                         ::testing::Values(2400, 100000, (1 << 20) + 12345, 3 << 20));

// The last step, the rename onto the path, fails when a folder has taken the path while the file
// was written: the failure is reported, and what is at the path stays as it was.
TEST(AtomicFileCommit, AFailedRenameThrowsAndLeavesWhatIsAtThePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    AtomicFile file(target);
    file.write(pattern(5000));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out.bin")));
    writeFile(target + QStringLiteral("/kept.txt"), "previous");
    try {
        file.commit();
        FAIL() << "a file that was never put in place was reported as written";
    } catch (const Error& e) {
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(target)))
            << e.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(readFile(target + QStringLiteral("/kept.txt")), "previous");
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("out.bin")});
}

TEST(AtomicFileOpen, AMissingFolderNamesTheFullPath) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("none/x.txt"));
    try {
        AtomicFile file(target);
        FAIL() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(target));
    }
}

}  // namespace
