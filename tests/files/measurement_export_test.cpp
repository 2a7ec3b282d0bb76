/*
 * Checks the measurement text from its assembly in a memo to the bytes on disk. Each table case
 * loads a scanner file first, because that load fixes the encoding the memo later saves in; then
 * it assembles the export, saves it and compares the file byte for byte. The separate tests cover
 * the replacing of earlier pane text, the date line and a save that fails. The locale facts are
 * shared by the whole process, so each test that changes them puts the old ones back.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <string_view>
#include <vector>

#include "files/measurement_export.h"
#include "platform/error.h"
#include "platform/locale_facts.h"
#include "tests/support/printers.h"
#include "tests/support/records.h"
#include "tests/support/test_files.h"

using namespace std::string_view_literals;
using namespace Qt::StringLiterals;

namespace {

// Puts a decimal separator in force for one test and gives the previous facts back after it.
class DecimalSeparator {
public:
    explicit DecimalSeparator(const QString& separator) : previous_(currentLocaleFacts()) {
        // Starts from a copy of the facts in force, so the other locale settings stay as they were
        // and nothing but the separator changes.
        LocaleFacts facts = previous_;
        facts.decimalSeparator = separator;
        setLocaleFacts(facts);
    }
    // As a destructor this also runs when an ASSERT leaves the test early, so a changed separator
    // cannot reach the next case.
    ~DecimalSeparator() { setLocaleFacts(previous_); }

private:
    LocaleFacts previous_;
};

struct ExportCase {
    const char* name;
    std::string_view scannerFile;  // read first: its mark decides the export's encoding
    QString decimalSeparator;
    QString dateText;
    QString picturePath;
    std::vector<tanimal> animals;
    // A view with its own length, not a C string: the UTF-16 cases contain zero bytes, at which a
    // const char* would be cut short. The sv suffix on the literals keeps them.
    std::string_view file;
};

class MeasurementExport : public ::testing::TestWithParam<ExportCase> {};

TEST_P(MeasurementExport, IsAssembledInThePaneAndSavedByteForByte) {
    const ExportCase& c = GetParam();
    // Has to be in force before the export is assembled, since the sizes are turned into text
    // there and not when saving.
    DecimalSeparator separator(c.decimalSeparator);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString scanner = dir.filePath(u"scanner.txt"_s);
    writeFile(scanner, bytes(c.scannerFile));
    MemoText memo;
    // The content read here is thrown away by the assembly; what remains is the encoding. A file
    // starting with EF BB BF makes the export UTF-8 with the same mark, and one without a mark
    // makes it ANSI.
    memo.loadFromFile(scanner);

    assembleMeasurementExport(memo, c.dateText, c.picturePath, c.animals);
    // Four lines come before the records: date, picture path, count and column heads. Three
    // records therefore give 7 lines, and the line end after the last one does not count as a
    // further empty line.
    EXPECT_EQ(memo.lineCount(), 4 + static_cast<int>(c.animals.size()));
    EXPECT_TRUE(memo.text().endsWith(u"\r\n"_s));

    const QString out = dir.filePath(u"measurement.txt"_s);
    memo.saveToFile(out);
    // Compared as raw bytes, so the mark, the CRLF line ends and the byte order are checked along
    // with the text.
    EXPECT_EQ(readFile(out), bytes(c.file));
}

// Records are numbered from 0, and a missing picture path still takes up its line, so the count
// stays on the third. Sizes have up to 15 significant digits: 50 / 12 is written 4.16666666666667.
// Labels are not quoted, even with a semicolon in them. In ANSI a character without a code becomes
// one question mark, also one outside the 16-bit range. Some literals are split after an escape,
// because a following "e" or "1" would otherwise be read as part of it.
INSTANTIATE_TEST_SUITE_P(
    Files, MeasurementExport,
    ::testing::Values(
        ExportCase{"NoRecords",
                   "A;1\r\n"sv,
                   u"."_s,
                   u"03/05/2024"_s,
                   u"/scans/a.jpg"_s,
                   {},
                   "03/05/2024\r\n/scans/a.jpg\r\nCounts:;0\r\n"
                   "Number;Replicate;Pixels;Size [mm];\r\n"sv},
        ExportCase{"NoPictureChosen",
                   "A;1\r\n"sv,
                   u"."_s,
                   u"03/05/2024"_s,
                   QString(),
                   {},
                   "03/05/2024\r\n\r\nCounts:;0\r\nNumber;Replicate;Pixels;Size [mm];\r\n"sv},
        ExportCase{"OneZeroRecord",
                   "A;1\r\n"sv,
                   u"."_s,
                   u"03/05/2024"_s,
                   u"/p.jpg"_s,
                   {tanimal{}},
                   "03/05/2024\r\n/p.jpg\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n"
                   "0;;0;0\r\n"sv},
        ExportCase{"ThreeRecordsCountFromZero",
                   "A;1\r\n"sv,
                   u"."_s,
                   u"03/05/2024"_s,
                   u"/p.jpg"_s,
                   {record(u"R2"_s, 120, 0), record(u"R2"_s, 87, 0), record(u"R2"_s, 99, 0)},
                   "03/05/2024\r\n/p.jpg\r\nCounts:;3\r\nNumber;Replicate;Pixels;Size [mm];\r\n"
                   "0;R2;120;0\r\n1;R2;87;0\r\n2;R2;99;0\r\n"sv},
        ExportCase{"SizeWithPoint",
                   "A;1\r\n"sv,
                   u"."_s,
                   u"d"_s,
                   u"p"_s,
                   {record(u"R1"_s, 50, 4.17)},
                   "d\r\np\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n"
                   "0;R1;50;4.17\r\n"sv},
        ExportCase{"SizeWithComma",
                   "A;1\r\n"sv,
                   u","_s,
                   u"d"_s,
                   u"p"_s,
                   {record(u"R1"_s, 50, 4.17)},
                   "d\r\np\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n"
                   "0;R1;50;4,17\r\n"sv},
        ExportCase{"SizeFifteenDigits",
                   "A;1\r\n"sv,
                   u"."_s,
                   u"d"_s,
                   u"p"_s,
                   {record(u"R1"_s, 50, 50.0 / 12.0)},
                   "d\r\np\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n"
                   "0;R1;50;4.16666666666667\r\n"sv},
        ExportCase{"SemicolonInLabelKeptVerbatim",
                   "A;1\r\n"sv,
                   u"."_s,
                   u"d"_s,
                   u"a;b.jpg"_s,
                   {record(u"R;\"x\""_s, 7, 0.5)},
                   "d\r\na;b.jpg\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n"
                   "0;R;\"x\";7;0.5\r\n"sv},
        ExportCase{"AnsiWithoutScannerMark",
                   "A;1\r\n"sv,
                   u"."_s,
                   u"d"_s,
                   u"/Bilder/Gr\u00F6\u00DFe.jpg"_s,
                   {record(u"\u0101\U0001F600"_s, 1, 0)},
                   "d\r\n/Bilder/Gr\xF6\xDF"
                   "e.jpg\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n"
                   "0;??;1;0\r\n"sv},
        ExportCase{"Utf8AfterUtf8Scanner",
                   "\xEF\xBB\xBF"
                   "A;1\r\n"sv,
                   u"."_s,
                   u"d"_s,
                   u"/\u00F6.jpg"_s,
                   {record(u"\u0101"_s, 1, 0)},
                   "\xEF\xBB\xBF"
                   "d\r\n/\xC3\xB6.jpg\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n"
                   "0;\xC4\x81;1;0\r\n"sv},
        ExportCase{"Utf16LEAfterUtf16LEScanner",
                   "\xFF\xFE"sv,
                   u"."_s,
                   u"d"_s,
                   u"\u00F6"_s,
                   {record(u"R"_s, 5, 0)},
                   "\xFF\xFE"
                   "d\0\r\0\n\0\xF6\0\r\0\n\0"
                   "C\0o\0u\0n\0t\0s\0:\0;\0"
                   "1\0\r\0\n\0"
                   "N\0u\0m\0b\0e\0r\0;\0R\0e\0p\0l\0i\0c\0a\0t\0e\0;\0"
                   "P\0i\0x\0e\0l\0s\0;\0S\0i\0z\0e\0 \0[\0m\0m\0]\0;\0\r\0\n\0"
                   "0\0;\0R\0;\0"
                   "5\0;\0"
                   "0\0\r\0\n\0"sv},
        ExportCase{"Utf16BEAfterUtf16BEScanner",
                   "\xFE\xFF"sv,
                   u"."_s,
                   u"d"_s,
                   u"\u00F6"_s,
                   {record(u"R"_s, 5, 0)},
                   "\xFE\xFF"
                   "\0d\0\r\0\n\0\xF6\0\r\0\n"
                   "\0C\0o\0u\0n\0t\0s\0:\0;"
                   "\0"
                   "1\0\r\0\n"
                   "\0N\0u\0m\0b\0e\0r\0;\0R\0e\0p\0l\0i\0c\0a\0t\0e\0;"
                   "\0P\0i\0x\0e\0l\0s\0;\0S\0i\0z\0e\0 \0[\0m\0m\0]\0;\0\r\0\n"
                   "\0"
                   "0\0;\0R\0;\0"
                   "5\0;\0"
                   "0\0\r\0\n"sv}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeasurementExportPane, ReplacesWhatThePaneShowed) {
    MemoText memo;
    // Five lines, as many as the new export has, so a line that was not replaced would show up in
    // the comparison.
    memo.setText(u"Flatbed;24\r\nOther;12\r\nThird;1\r\nFourth;2\r\nFifth;3\r\n"_s);
    assembleMeasurementExport(memo, u"d"_s, u"p"_s, {record(u"R1"_s, 3, 0)});
    EXPECT_EQ(memo.text(),
              u"d\r\np\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n0;R1;3;0\r\n"_s);
    EXPECT_EQ(memo.line(4), u"0;R1;3;0"_s);
}

TEST(MeasurementExportPane, DateLineComesFromTheLocaleDateText) {
    LocaleFacts facts = currentLocaleFacts();
    const LocaleFacts previous = facts;
    facts.shortDateFormat = u"dd.MM.yyyy"_s;
    setLocaleFacts(facts);
    MemoText memo;
    assembleMeasurementExport(memo, dateToStr(QDate(2024, 5, 3)), u"p"_s, {});
    // Restored before the check; the memo already holds the finished text, so the check does not
    // depend on the facts any more.
    setLocaleFacts(previous);
    // The assembly takes the date as ready text. The day and month order comes from dateToStr: 3
    // May 2024 in dd.MM.yyyy is 03.05.2024.
    EXPECT_EQ(memo.line(0), u"03.05.2024"_s);
}

TEST(MeasurementExportSave, AFailedSaveKeepsTheAssembledPane) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MemoText memo;
    assembleMeasurementExport(memo, u"d"_s, u"p"_s, {record(u"R1"_s, 3, 0)});
    const QString before = memo.text();
    // The folder "missing" is never made, so the file cannot be created there.
    const QString target = dir.filePath(u"missing/out.txt"_s);
    try {
        memo.saveToFile(target);
        FAIL() << "saved into a missing directory";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(u'"' + target + u'"')) << e.message().toStdString();
    }
    // The pane is the user's sole copy after a failed save, so it must be unchanged and can be
    // saved again elsewhere.
    EXPECT_EQ(memo.text(), before);
}

}  // namespace
