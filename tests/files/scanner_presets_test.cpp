/*
 * Checks how a presets file becomes scanner entries, chooser items and pane text, and how a
 * chooser text then finds its calibration. The reading tests work in a temporary folder and go
 * through readPresets, which gathers the three results and any error message in one ReadResult to
 * compare. Two tables hold the reading and lookup rules, one row to a rule; separate tests cover a
 * file that is not there, the pane's line ends, and reading followed by lookup.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "files/scanner_presets.h"
#include "platform/error.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

using namespace std::string_view_literals;
using namespace Qt::StringLiterals;

// gtest finds this by the argument's type, so it stands outside the unnamed namespace; a failed
// comparison then shows entries as {"A", 12}.
void PrintTo(const TScanner& s, std::ostream* os) {
    *os << "{\"" << s.Name.toStdString() << "\", " << s.pixel_pro_mm << '}';
}

namespace {

// What reading a presets file did to the program's three holders of it.
struct ReadResult {
    MemoText memo;
    // Starts with two entries no file here contains: a read must replace both, even with an empty
    // file, while a file that cannot be opened must leave both.
    std::vector<TScanner> scanners{{u"stale"_s, 99}, {u"stale2"_s, 98}};
    std::vector<QString> chooserItems;
    std::optional<QString> error;
};

ReadResult readPresets(const QString& path) {
    ReadResult r;
    try {
        readScannerPresets(path, r.memo, r.scanners,
                           [&r](const QString& item) { r.chooserItems.push_back(item); });
    } catch (const Error& e) {
        // Kept rather than passed on, so that a test can also check what was filled in before the
        // error was thrown.
        r.error = e.message();
    }
    return r;
}

// 4090 name characters, then ";123456789", of which a line gives only ";12345".
const QString kLong(4090, u'N');
// 4090 name characters and the six of ";12345" make 4096. The "6789" left over must vanish, not
// become a line of its own, so B is the second entry. PresetCase only views these bytes, so the
// string has to outlive the tests.
const std::string kLongLineFile = std::string(4090, 'N') + ";123456789\r\nB;2\r\n";

struct PresetCase {
    const char* name;
    // A view with a length, since the UTF-16 and NUL cases contain zero bytes; without the sv
    // suffix the text would end at the first one.
    std::string_view file;
    std::vector<TScanner> scanners;
    std::vector<QString> chooserItems;
    // nullopt expects no error at all, whereas QString() expects one that quotes an empty text.
    std::optional<QString> rejectedNumberText = std::nullopt;  // quoted in the conversion error
    TextEncoding encoding = TextEncoding::Ansi;
};

class ReadScannerPresets : public ::testing::TestWithParam<PresetCase> {};

TEST_P(ReadScannerPresets, FillsPresetsChooserAndPane) {
    const PresetCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"scanner.txt"_s);
    writeFile(path, bytes(c.file));

    const ReadResult r = readPresets(path);

    EXPECT_EQ(r.scanners, c.scanners);
    EXPECT_EQ(r.chooserItems, c.chooserItems);
    if (c.rejectedNumberText) {
        ASSERT_TRUE(r.error.has_value()) << "no conversion error";
        // Searched for with its quotes, so that an empty text still has something to match: ''.
        EXPECT_TRUE(r.error->contains(u'\'' + *c.rejectedNumberText + u'\''))
            << r.error->toStdString();
    } else {
        // The message after << is evaluated only when the check fails, which is when there is an
        // error to read.
        EXPECT_FALSE(r.error.has_value()) << r.error->toStdString();
    }
    // The pane holds the file, one preset entry per pane line.
    EXPECT_EQ(r.memo.lineCount(), static_cast<int>(c.scanners.size()));
    // Holds for the rejected files too: the pane has the whole file and its encoding even when a
    // number fails to convert.
    EXPECT_EQ(r.memo.encoding(), c.encoding);
}

// A bad number keeps its entry's name with the value 0, stays out of the chooser and ends the
// reading: after "bad;1x", C and D leave two empty entries and only A is offered. Dropping further
// semicolons joins the digits, so "A;1;2" gives 12. Literals are split after an escape where the
// next character would otherwise belong to it, as in "\0" "1" or "\xDF" "e".
INSTANTIATE_TEST_SUITE_P(
    ScannerTxt, ReadScannerPresets,
    ::testing::Values(
        PresetCase{"FurtherSemicolonsDropped", "A;1;2\r\n"sv, {{u"A"_s, 12}}, {u"A"_s}},
        PresetCase{"NameKeepsBlanks", " B ;7\r\n"sv, {{u" B "_s, 7}}, {u" B "_s}},
        PresetCase{"BlankBeforeNumber", "C; 24\r\n"sv, {{u"C"_s, 24}}, {u"C"_s}},
        PresetCase{"BlankAfterNumber", "C;24 \r\n"sv, {{u"C"_s, 0}}, {}, u"24 "_s},
        PresetCase{"Example",
                   "Flatbed 600 dpi;24"sv,
                   {{u"Flatbed 600 dpi"_s, 24}},
                   {u"Flatbed 600 dpi"_s}},
        PresetCase{"HexNumber", "H;$1A\r\n"sv, {{u"H"_s, 26}}, {u"H"_s}},
        PresetCase{"FinalLineEndAddsNoPreset",
                   "A;1\r\nB;2\r\n"sv,
                   {{u"A"_s, 1}, {u"B"_s, 2}},
                   {u"A"_s, u"B"_s}},
        PresetCase{"TwoFinalLineEndsRejectTheEmptyLine",
                   "A;1\r\nB;2\r\n\r\n"sv,
                   {{u"A"_s, 1}, {u"B"_s, 2}, {QString(), 0}},
                   {u"A"_s, u"B"_s},
                   QString()},
        PresetCase{"EmptyFile", ""sv, {}, {}},
        PresetCase{
            "EqualNames", "X;10\r\nX;20\r\n"sv, {{u"X"_s, 10}, {u"X"_s, 20}}, {u"X"_s, u"X"_s}},
        PresetCase{"EmptyName", ";24\r\n"sv, {{QString(), 24}}, {QString()}},
        PresetCase{"Utf8Bom",
                   "\xEF\xBB\xBF"
                   "A;1\r\nGr\xC3\xB6\xC3\x9F"
                   "e;5\r\n"sv,
                   {{u"A"_s, 1}, {u"Größe"_s, 5}},
                   {u"A"_s, u"Größe"_s},
                   std::nullopt,
                   TextEncoding::Utf8},
        PresetCase{"Utf16LEBom",
                   "\xFF\xFE"
                   "A\0;\0"
                   "1\0\r\0\n\0\xE9\0;\0"
                   "2\0"sv,
                   {{u"A"_s, 1}, {u"é"_s, 2}},
                   {u"A"_s, u"é"_s},
                   std::nullopt,
                   TextEncoding::Utf16LE},
        PresetCase{"Utf16BEBom",
                   "\xFE\xFF\0A\0;\0"
                   "1\0\r\0\n\0\xE9\0;\0"
                   "2"sv,
                   {{u"A"_s, 1}, {u"é"_s, 2}},
                   {u"A"_s, u"é"_s},
                   std::nullopt,
                   TextEncoding::Utf16BE},
        PresetCase{"LoneCrEndsALine", "A;1\rB;2"sv, {{u"A"_s, 1}, {u"B"_s, 2}}, {u"A"_s, u"B"_s}},
        PresetCase{"LoneLfEndsALine", "A;1\nB;2\n"sv, {{u"A"_s, 1}, {u"B"_s, 2}}, {u"A"_s, u"B"_s}},
        PresetCase{"NulEndsTheFile",
                   "A;1\r\nB;2\0C;3\r\n"sv,
                   {{u"A"_s, 1}, {u"B"_s, 2}},
                   {u"A"_s, u"B"_s}},
        PresetCase{"LongLineReadAsItsFirst4096Characters",
                   kLongLineFile,
                   {{kLong, 12345}, {u"B"_s, 2}},
                   {kLong, u"B"_s}},
        PresetCase{"LineWithoutSemicolon",
                   "A;1\r\nFlatbed\r\n"sv,
                   {{u"A"_s, 1}, {u"Flatbed"_s, 0}},
                   {u"A"_s},
                   QString()},
        PresetCase{"NothingAfterSemicolon", "D;\r\n"sv, {{u"D"_s, 0}}, {}, QString()},
        PresetCase{"AnsiNonAsciiName",
                   "Gr\xF6\xDF"
                   "e;5\r\n"sv,
                   {{u"Größe"_s, 5}},
                   {u"Größe"_s}},
        PresetCase{"EntriesAfterABadLineStayEmpty",
                   "A;1\r\nbad;1x\r\nC;3\r\nD;4\r\n"sv,
                   {{u"A"_s, 1}, {u"bad"_s, 0}, {}, {}},
                   {u"A"_s},
                   u"1x"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadScannerPresetsMissingFile, NamesFullPathAndReasonAndChangesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    // The relative name must resolve inside the empty folder, which lets the test expect the full
    // path in the message.
    QDir::setCurrent(dir.path());
    const ReadResult r = readPresets(u"scanner.txt"_s);
    // Restored before the first check of the result, because a failing ASSERT returns at once and
    // would leave later tests in a deleted folder.
    QDir::setCurrent(previous);

    ASSERT_TRUE(r.error.has_value());
    EXPECT_TRUE(r.error->contains(u'"' + dir.path() + u"/scanner.txt\""_s))
        << r.error->toStdString();
    EXPECT_TRUE(r.error->contains(u"No such file or directory"_s)) << r.error->toStdString();
    EXPECT_EQ(r.scanners, (std::vector<TScanner>{{u"stale"_s, 99}, {u"stale2"_s, 98}}));
    EXPECT_TRUE(r.chooserItems.empty());
    EXPECT_EQ(r.memo.lineCount(), 0);
}

// "bad" has no number and stops the reading of entries, yet the pane shows all three lines. LF and
// CR both become CR LF, and none is added after the last line.
TEST(ReadScannerPresetsPane, ShowsTheFileWithNormalisedLineEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"scanner.txt"_s);
    writeFile(path, "A;1\nbad\rC;3"_ba);
    const ReadResult r = readPresets(path);
    EXPECT_EQ(r.memo.text(), u"A;1\r\nbad\r\nC;3"_s);
}

struct CalibrationCase {
    const char* name;
    std::vector<TScanner> scanners;
    QString chooserText;
    // nullopt means that no name matched; 0 is a found entry whose value is 0.
    std::optional<std::int32_t> calibration;
};

class PresetCalibration : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(PresetCalibration, IsTheLastExactlyEqualName) {
    const CalibrationCase& c = GetParam();
    EXPECT_EQ(presetCalibration(c.scanners, c.chooserText), c.calibration);
}

// The two X entries differ in value to tell the last match from the first, and the empty name has
// 0 to tell a match from none.
const std::vector<TScanner> kPresets{
    {u"Flatbed"_s, 24}, {u" B "_s, 7}, {u"X"_s, 10}, {u"X"_s, 20}, {QString(), 0}};

INSTANTIATE_TEST_SUITE_P(
    ChooserTexts, PresetCalibration,
    ::testing::Values(CalibrationCase{"ExactName", kPresets, u"Flatbed"_s, 24},
                      CalibrationCase{"CaseCounts", kPresets, u"flatbed"_s, std::nullopt},
                      CalibrationCase{"PrefixIsNoMatch", kPresets, u"Flat"_s, std::nullopt},
                      CalibrationCase{"BlanksCount", kPresets, u"B"_s, std::nullopt},
                      CalibrationCase{"NameWithBlanks", kPresets, u" B "_s, 7},
                      CalibrationCase{"LaterEqualNameWins", kPresets, u"X"_s, 20},
                      CalibrationCase{"EmptyTextMatchesEmptyName", kPresets, QString(), 0},
                      CalibrationCase{
                          "EmptyTextWithoutEmptyName", {{u"A"_s, 1}}, QString(), std::nullopt},
                      CalibrationCase{"NoPresets", {}, u"A"_s, std::nullopt},
                      CalibrationCase{"EmptyTextNoPresets", {}, QString(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading and choosing together: the entries behind a bad line are never offered, yet an empty
// chooser text still finds them.
TEST(PresetsAfterABadLine, AreComparedButNotListed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"scanner.txt"_s);
    // "B;x" is the line that fails, so the list ends up as A with 1, B with 0 and two empty
    // entries.
    writeFile(path, "A;1\r\nB;x\r\n;24\r\nC;3\r\n"_ba);
    const ReadResult r = readPresets(path);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.chooserItems, std::vector<QString>{u"A"_s});
    EXPECT_EQ(presetCalibration(r.scanners, u"A"_s), 1);
    // B was never offered in the chooser, but its entry kept the name and is found with 0.
    EXPECT_EQ(presetCalibration(r.scanners, u"B"_s), 0);
    // ";24" and "C;3" were never read: their entries are empty and match the empty text only.
    EXPECT_EQ(presetCalibration(r.scanners, u"C"_s), std::nullopt);
    // 0 and not 24, which shows that the line ";24" did not reach its entry.
    EXPECT_EQ(presetCalibration(r.scanners, QString()), 0);
}

}  // namespace
