/*
 * Checks MemoText from outside: how it turns text into CRLF-ended lines, cuts at NUL, appends, and
 * carries a text encoding from a loaded file to a saved one. The tests on strings compare both
 * text() and the line access, since the two must agree. The tests on files work in a temporary
 * directory of their own and compare raw bytes, so a wrong mark, line end or replacement character
 * shows. The failure tests also check that the memo or the file on disk is as it was before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/memo_text.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

using namespace std::string_view_literals;
using namespace Qt::StringLiterals;

namespace {

// Collects the lines through lineCount() and line(), so a comparison covers the line index as well
// as the text. A line over 4096 characters comes back cut.
std::vector<QString> allLines(const MemoText& memo) {
    std::vector<QString> lines;
    for (int i = 0; i < memo.lineCount(); ++i)
        lines.push_back(memo.line(i));
    return lines;
}

// Runs a test body with the working directory set to `dir`, so that relative paths can be shown
// to come back as full ones.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const QString& dir) : previous_(QDir::currentPath()) {
        QDir::setCurrent(dir);
    }
    // Also runs when a failed ASSERT returns early or an exception passes through. The working
    // directory belongs to the whole process, so later tests would inherit it. Declare this object
    // after the QTemporaryDir, so that the directory is left before it is removed.
    ~WorkingDirectory() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

// `input` goes into setText; `text` and `lines` are what must then come out of text() and the line
// access.
struct SetTextCase {
    const char* name;
    QString input;
    QString text;
    std::vector<QString> lines;
};

class MemoSetText : public ::testing::TestWithParam<SetTextCase> {};

TEST_P(MemoSetText, NormalisesLineEndsAndCountsLines) {
    const SetTextCase& c = GetParam();
    MemoText memo;
    // Two older lines go in first, so text or line positions left over from them would show, above
    // all in the cases that expect nothing.
    memo.setText(u"old\r\ntext"_s);
    memo.setText(c.input);
    EXPECT_EQ(memo.text(), c.text);
    EXPECT_EQ(allLines(memo), c.lines);
}

// One U+0000 character, joined into the inputs with +, so the resulting string's size runs on past
// the NUL.
const QString kNul(1, QChar(0));

// A line end closes a line and does not open another: "a\r\n" is one line, "a\r\n\r\n" is two.
// Only CR followed directly by LF counts as one line end, so "\n\r" makes two, and "\r\r\n" is a
// lone CR and then a pair. The case names become part of the test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, MemoSetText,
    ::testing::Values(
        SetTextCase{"Empty", QString(), QString(), {}},
        SetTextCase{"OneUnendedLine", u"a"_s, u"a"_s, {u"a"_s}},
        SetTextCase{"FinalLineEndAddsNoLine", u"a\r\n"_s, u"a\r\n"_s, {u"a"_s}},
        SetTextCase{"TwoLines", u"a\r\nbc"_s, u"a\r\nbc"_s, {u"a"_s, u"bc"_s}},
        SetTextCase{
            "TwoFinalLineEndsMakeAnEmptyLine", u"a\r\n\r\n"_s, u"a\r\n\r\n"_s, {u"a"_s, QString()}},
        SetTextCase{"OnlyALineEnd", u"\r\n"_s, u"\r\n"_s, {QString()}},
        SetTextCase{
            "EmptyLinesInside", u"\r\n\r\nx"_s, u"\r\n\r\nx"_s, {QString(), QString(), u"x"_s}},
        SetTextCase{"LoneCr", u"a\rb"_s, u"a\r\nb"_s, {u"a"_s, u"b"_s}},
        SetTextCase{"LoneLf", u"a\nb\n"_s, u"a\r\nb\r\n"_s, {u"a"_s, u"b"_s}},
        SetTextCase{"OnlyLoneCr", u"\r"_s, u"\r\n"_s, {QString()}},
        SetTextCase{
            "LfThenCrAreTwoLineEnds", u"a\n\rb"_s, u"a\r\n\r\nb"_s, {u"a"_s, QString(), u"b"_s}},
        SetTextCase{"CrThenCrLf", u"a\r\r\nb"_s, u"a\r\n\r\nb"_s, {u"a"_s, QString(), u"b"_s}},
        SetTextCase{"MixedLineEnds",
                    u"1\r2\n3\r\n4"_s,
                    u"1\r\n2\r\n3\r\n4"_s,
                    {u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
        SetTextCase{"NulEndsTheText", u"ab"_s + kNul + u"cd\r\nef"_s, u"ab"_s, {u"ab"_s}},
        SetTextCase{"NulAfterALineEnd", u"ab\n"_s + kNul + u"cd"_s, u"ab\r\n"_s, {u"ab"_s}},
        SetTextCase{"NulFirst", kNul + u"abc"_s, QString(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoLine, GivesAtMostTheFirst4096Characters) {
    const QString exact(4096, u'e');
    QString longer(5000, u'l');
    // Index 4095 is the 4096th character, the last one line() may give. The mark there shows a cut
    // that is one too short, while comparing with left(4096) shows one too long.
    longer[4095] = u'!';
    MemoText memo;
    memo.setText(exact + u"\r\n"_s + longer + u"\r\nshort"_s);
    ASSERT_EQ(memo.lineCount(), 3);
    EXPECT_EQ(memo.line(0), exact);
    EXPECT_EQ(memo.line(1), longer.left(4096));
    EXPECT_TRUE(memo.line(1).endsWith(u'!'));
    EXPECT_EQ(memo.line(2), u"short"_s);
    // The text itself keeps the whole line.
    EXPECT_EQ(memo.text().size(), 4096 + 2 + 5000 + 2 + 5);
}

// After two ended lines the valid indexes are 0 and 1; index 2 would be the place behind the final
// line end, where no line begins.
TEST(MemoLine, IndexOutsideTheLinesGivesEmptyText) {
    MemoText memo;
    EXPECT_EQ(memo.line(0), QString());
    memo.setText(u"a\r\nb\r\n"_s);
    EXPECT_EQ(memo.line(-1), QString());
    EXPECT_EQ(memo.line(2), QString());
    EXPECT_EQ(memo.line(1), u"b"_s);
}

TEST(MemoAppendLine, AddsTheLineAndALineEnd) {
    MemoText memo;
    memo.appendLine(u"first"_s);
    // A null string still adds a line, an empty one, which is the bare "\r\n" in the middle of the
    // expected text.
    memo.appendLine(QString());
    memo.appendLine(u"a;b"_s);
    EXPECT_EQ(memo.text(), u"first\r\n\r\na;b\r\n"_s);
    EXPECT_EQ(allLines(memo), (std::vector<QString>{u"first"_s, QString(), u"a;b"_s}));
}

// The appended text may itself hold line ends, so one call can add several lines: "a\nb\rc" adds
// three. The cut at NUL also drops the line end behind it, and the call's own one closes "keep".
// "end\r" already ends its line, so the added line end makes an empty line after it.
TEST(MemoAppendLine, CutsAtNulAndNormalisesLineEnds) {
    MemoText memo;
    memo.appendLine(u"a\nb\rc"_s);
    memo.appendLine(u"keep"_s + kNul + u"dropped\r\n"_s);
    memo.appendLine(u"end\r"_s);
    EXPECT_EQ(memo.text(), u"a\r\nb\r\nc\r\nkeep\r\nend\r\n\r\n"_s);
    EXPECT_EQ(allLines(memo),
              (std::vector<QString>{u"a"_s, u"b"_s, u"c"_s, u"keep"_s, u"end"_s, QString()}));
}

// The open line "abc" is closed first; otherwise the result would be the single line "abcx".
TEST(MemoAppendLine, AfterAnUnendedLastLineStartsANewLine) {
    MemoText memo;
    memo.setText(u"abc"_s);
    memo.appendLine(u"x"_s);
    EXPECT_EQ(memo.text(), u"abc\r\nx\r\n"_s);
    EXPECT_EQ(allLines(memo), (std::vector<QString>{u"abc"_s, u"x"_s}));
}

// Here the last line is already closed, so no extra line end may go in before "c"; one more would
// give four lines. The positions of the lines from setText must stay valid beside the appended
// one.
TEST(MemoAppendLine, AfterEndedTextContinuesTheLines) {
    MemoText memo;
    memo.setText(u"a\nb\n"_s);
    memo.appendLine(u"c"_s);
    EXPECT_EQ(memo.text(), u"a\r\nb\r\nc\r\n"_s);
    EXPECT_EQ(memo.lineCount(), 3);
    EXPECT_EQ(memo.line(2), u"c"_s);
}

TEST(MemoAppendLine, HundredThousandLinesStayAddressable) {
    MemoText memo;
    constexpr int kLines = 100000;
    for (int i = 0; i < kLines; ++i) {
        memo.appendLine(QString::number(i) + u";R1;"_s);
        // Asking for the count now and then between appends, and not only at the end, tests a memo
        // that is read while it grows.
        if (i % 997 == 0) {
            ASSERT_EQ(memo.lineCount(), i + 1);  // the index keeps up with the appends
        }
    }
    ASSERT_EQ(memo.lineCount(), kLines);
    EXPECT_EQ(memo.line(0), u"0;R1;"_s);
    EXPECT_EQ(memo.line(54321), u"54321;R1;"_s);
    EXPECT_EQ(memo.line(kLines - 1), u"99999;R1;"_s);
    EXPECT_TRUE(memo.text().endsWith(u"99999;R1;\r\n"_s));
}

TEST(MemoClear, EmptiesTheTextButKeepsTheEncoding) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = dir.filePath(u"in.txt"_s);
    // The literal is split because a hex escape takes in every hex digit after it: written
    // together, \xFE and A would be read as one escape. The same split is used further down
    // wherever a, b, e or the like follows an escape.
    writeFile(in, bytes("\xFF\xFE"
                        "A\0\r\0\n\0"sv));
    MemoText memo;
    memo.loadFromFile(in);
    ASSERT_EQ(memo.encoding(), TextEncoding::Utf16LE);
    memo.clear();
    EXPECT_EQ(memo.text(), QString());
    EXPECT_EQ(memo.lineCount(), 0);
    EXPECT_EQ(memo.encoding(), TextEncoding::Utf16LE);

    const QString out = dir.filePath(u"out.txt"_s);
    memo.saveToFile(out);
    // With no text left, the saved file is just the two-byte mark, which shows that the encoding
    // was kept in use and not merely reported.
    EXPECT_EQ(readFile(out), bytes("\xFF\xFE"sv));
}

// `file` is a view made with ""sv, so its length includes embedded NUL bytes, which the UTF-16
// cases need.
struct LoadCase {
    const char* name;
    std::string_view file;
    TextEncoding encoding;
    QString text;
};

class MemoLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(MemoLoad, TakesTheTextAndRemembersTheEncoding) {
    const LoadCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"scanner.txt"_s);
    writeFile(path, bytes(c.file));
    MemoText memo;
    // The earlier text must be replaced, not added to; the case with the empty file would
    // otherwise still show it.
    memo.setText(u"previous"_s);
    memo.loadFromFile(path);
    EXPECT_EQ(memo.text(), c.text);
    EXPECT_EQ(memo.encoding(), c.encoding);
}

// The mark at the start decides the encoding, and a file without one, even an empty one, counts as
// Ansi. An octal escape takes at most three digits, so \0001 is a NUL byte followed by the
// character 1: in the little-endian case ";\0001\0" is the bytes 3B 00 31 00. Line ends are
// normalised after decoding just as in setText.
INSTANTIATE_TEST_SUITE_P(
    Files, MemoLoad,
    ::testing::Values(
        LoadCase{"Empty", ""sv, TextEncoding::Ansi, QString()},
        LoadCase{"Ansi",
                 "Gr\xF6\xDF"
                 "e;5\nB;6"sv,
                 TextEncoding::Ansi, u"Größe;5\r\nB;6"_s},
        LoadCase{"Utf8", "\xEF\xBB\xBF\xC3\xB6;1\r"sv, TextEncoding::Utf8, u"ö;1\r\n"_s},
        LoadCase{"Utf16LE", "\xFF\xFE\xF6\0;\0001\0"sv, TextEncoding::Utf16LE, u"ö;1"_s},
        LoadCase{"Utf16BE", "\xFE\xFF\0\xF6\0;\0001"sv, TextEncoding::Utf16BE, u"ö;1"_s},
        LoadCase{"NulInFileEndsText", "a;1\r\nb\0;2\r\n"sv, TextEncoding::Ansi, u"a;1\r\nb"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// The same memo loads both files, so an encoding carried over from the first would show in the
// second.
TEST(MemoLoad, AFileWithoutMarkAfterOneWithMarkIsAnsiAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(u"u.txt"_s), bytes("\xEF\xBB\xBF"
                                              "a"sv));
    writeFile(dir.filePath(u"a.txt"_s), bytes("b"sv));
    MemoText memo;
    memo.loadFromFile(dir.filePath(u"u.txt"_s));
    ASSERT_EQ(memo.encoding(), TextEncoding::Utf8);
    memo.loadFromFile(dir.filePath(u"a.txt"_s));
    EXPECT_EQ(memo.encoding(), TextEncoding::Ansi);
    EXPECT_EQ(memo.text(), u"b"_s);
}

// Each case first loads a good file, "x" in big-endian UTF-16, then a path that must fail. That
// encoding differs from the Ansi a file without a mark gives, so a load that resets the encoding
// before it fails is noticed.
TEST(MemoLoad, FailureNamesTheFullPathAndReasonAndChangesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(u"u.txt"_s), bytes("\xFE\xFF\0x"sv));
    QDir(dir.path()).mkdir(u"folder"_s);
    // A pipe no one writes to would block the open for good, a device would be read without end.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(u"pipe"_s)).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, dir.filePath(u"zero"_s)));
    // Made after `dir`, so it is destroyed first and the process leaves the directory before its
    // removal. From here on the relative names in the cases refer to files in it.
    WorkingDirectory cwd(dir.path());

    struct Case {
        QString path;
        QString reason;
    };
    for (const Case& c :
         {Case{u"missing.txt"_s, u"No such file or directory"_s}, Case{u"folder"_s, u"directory"_s},
          Case{u"pipe"_s, u"It is a device or a pipe, not a file"_s},
          Case{u"zero"_s, u"It is a device or a pipe, not a file"_s}}) {
        MemoText memo;
        memo.loadFromFile(u"u.txt"_s);
        try {
            memo.loadFromFile(c.path);
            // ADD_FAILURE does not return, so the checks below and the remaining cases still run.
            ADD_FAILURE() << "loaded " << c.path.toStdString();
        } catch (const Error& e) {
            // The message must show the path in full and in quotes although the call was given a
            // relative one.
            const QString full = QDir(dir.path()).absoluteFilePath(c.path);
            EXPECT_TRUE(e.message().contains(u'"' + full + u'"')) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
        }
        EXPECT_EQ(memo.text(), u"x"_s);
        EXPECT_EQ(memo.encoding(), TextEncoding::Utf16BE);
    }
}

// `loaded` is the content of a first file and `saved` the exact bytes expected in the second, mark
// included.
struct SaveCase {
    const char* name;
    std::string_view loaded;  // the file that sets the remembered encoding
    QString text;
    std::string_view saved;
};

class MemoSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(MemoSave, WritesTheTextInTheRememberedEncoding) {
    const SaveCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = dir.filePath(u"scanner.txt"_s);
    writeFile(in, bytes(c.loaded));
    MemoText memo;
    memo.loadFromFile(in);
    // setText replaces the loaded text but must leave the encoding alone; the save then uses the
    // encoding of the first file.
    memo.setText(c.text);
    const QString out = dir.filePath(u"export.txt"_s);
    memo.saveToFile(out);
    EXPECT_EQ(readFile(out), bytes(c.saved));

    // What was written reads back as the same text and encoding.
    MemoText back;
    back.loadFromFile(out);
    EXPECT_EQ(back.encoding(), memo.encoding());
    // The replaced characters cannot come back, so for this case the round trip is checked by its
    // encoding alone.
    if (c.text.contains(u'\u0101'))
        return;  // written as "?" on purpose
    EXPECT_EQ(back.text(), memo.text());
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, MemoSave,
    ::testing::Values(
        SaveCase{"AnsiByDefault", "A;1"sv, u"Größe\n\u20AC\r"_s,
                 "Gr\xF6\xDF"
                 "e\r\n\x80\r\n"sv},
        SaveCase{"AnsiUnrepresentable", "A;1"sv, u"a\u0101\U0001F600b\r\n"_s + QChar(0xD800),
                 "a??b\r\n?"sv},
        SaveCase{"AnsiUndefinedBytesRoundTrip", "\x81\x8D\x8F\x90\x9D\r\n"sv,
                 QString(u"\u0081\u008D\u008F\u0090\u009D\r\n"_s), "\x81\x8D\x8F\x90\x9D\r\n"sv},
        SaveCase{"Utf8", "\xEF\xBB\xBF"sv, u"Größe;5\n"_s,
                 "\xEF\xBB\xBF"
                 "Gr\xC3\xB6\xC3\x9F"
                 "e;5\r\n"sv},
        SaveCase{"Utf16LE", "\xFF\xFE"sv, u"é;1\r"_s, "\xFF\xFE\xE9\0;\0001\0\r\0\n\0"sv},
        SaveCase{"Utf16BE", "\xFE\xFF"sv, u"é;1\r"_s, "\xFE\xFF\0\xE9\0;\0001\0\r\0\n"sv}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the case above, the text comes from the file itself, and the check in between shows that
// the byte 81 is held as U+0081 and not as a replacement character.
TEST(MemoSave, UndefinedAnsiBytesLoadedFromAFileGoBackUnchanged) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray content = bytes("x\x81;1\r\n\x8D\x8F\x90\x9D;2\r\n"sv);
    writeFile(dir.filePath(u"in.txt"_s), content);
    MemoText memo;
    memo.loadFromFile(dir.filePath(u"in.txt"_s));
    EXPECT_EQ(memo.line(0), QString(u"x\u0081;1"_s));
    memo.saveToFile(dir.filePath(u"out.txt"_s));
    EXPECT_EQ(readFile(dir.filePath(u"out.txt"_s)), content);
}

TEST(MemoSave, ReplacesAnExistingFileWholly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(u"out.txt"_s);
    // The old file is much longer than the new text, so a save that wrote over it without
    // shortening it would leave a tail of "o".
    writeFile(out, QByteArray(1000, 'o'));
    MemoText memo;
    memo.setText(u"new"_s);
    memo.saveToFile(out);
    EXPECT_EQ(readFile(out), QByteArray("new"));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.txt"_s});
}

TEST(MemoSave, IntoAMissingDirectoryThrowsNamingFullPathAndReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WorkingDirectory cwd(dir.path());
    MemoText memo;
    memo.setText(u"data"_s);
    try {
        memo.saveToFile(u"nowhere/out.txt"_s);
        FAIL() << "saved into a missing directory";
    } catch (const Error& e) {
        const QString full = dir.path() + u"/nowhere/out.txt"_s;
        EXPECT_TRUE(e.message().startsWith(u"Cannot create file \""_s + full + u'"'))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"No such file or directory"_s))
            << e.message().toStdString();
    }
    // The failed save must not have made the missing directory or left any other entry behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(MemoSave, AFailedWriteLeavesThePreviousFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(u"out.txt"_s);
    const QByteArray previous("previous content\r\n");
    writeFile(out, previous);
    MemoText memo;
    // In Ansi this is 100000 bytes, far over the limit of 4096 set below, so the write must fail
    // part of the way through.
    memo.setText(QString(100000, u'x'));
    {
        // The limit lasts only to the end of this block, so it is gone before the old content is
        // read back. Were it not active, the save would succeed and the test would prove nothing,
        // hence the ASSERT.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        try {
            memo.saveToFile(out);
            ADD_FAILURE() << "wrote past the file size limit";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(u"Cannot create file \""_s + out + u'"'))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(u"too large"_s, Qt::CaseInsensitive))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(readFile(out), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.txt"_s});
}

TEST(MemoLargeFile, ThreeHundredThousandLinesReadAndWriteBack) {
    constexpr int kLines = 300000;
    QByteArray content;
    content.reserve(kLines * 20);
    for (int i = 0; i < kLines; ++i) {
        content.append("Scanner \xE4\xF6 ").append(QByteArray::number(i)).append(";24\r\n");
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(u"big.txt"_s), content);

    MemoText memo;
    memo.loadFromFile(dir.filePath(u"big.txt"_s));
    ASSERT_EQ(memo.lineCount(), kLines);
    EXPECT_EQ(memo.line(0), u"Scanner äö 0;24"_s);
    EXPECT_EQ(memo.line(kLines / 2), u"Scanner äö 150000;24"_s);
    EXPECT_EQ(memo.line(kLines - 1), u"Scanner äö 299999;24"_s);

    memo.saveToFile(dir.filePath(u"back.txt"_s));
    EXPECT_EQ(readFile(dir.filePath(u"back.txt"_s)), content);
}

}  // namespace
