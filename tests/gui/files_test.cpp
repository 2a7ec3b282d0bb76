/*
 * Drives the application through its windows to check two things: how the presets in scanner.txt
 * are read at start-up, and what the measurement export writes. A fixture decides the content of
 * scanner.txt by overriding scannerFile(), where nullopt stands for no file. Because
 * AppFixture::SetUp() starts the program, whatever that start is to meet has to be in place before
 * it runs. Test bodies then work the forms and compare the chooser, the text pane, the shared
 * theMeasurement() state and the bytes that saveMeasurement() returns. Errors are collected in
 * messages.errors, and file dialogs are answered ahead of time through dialogs.answer().
 */
#include <sys/stat.h>

#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTest>
#include <QTextBlock>
#include <QWindow>

#include "platform/locale_facts.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/test_files.h"

namespace {

// The date line that an export must begin with while the fixture's day/month/year format is in
// force. The slashes are literal characters in a Qt format, so the result does not vary with the
// system locale.
QByteArray today() {
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
}

// Presets with names that complete, an unusual one, and one with an empty name.
class Presets : public AppFixture {
protected:
    // The third name has a blank on either side and the fourth is empty, so tests can tell an
    // exact comparison of names from a trimmed one, and an empty name from no match.
    std::optional<QByteArray> scannerFile() const override {
        return QByteArray("Flatbed;24\r\nMicroscope;350\r\n B ;7\r\n;5\r\n");
    }
    // Keys are sent to a focused chooser in an active window, so that they pass through its line
    // edit and completion as a user's typing does. setEditText() would set the text without typing
    // any of it.
    void type(QComboBox* combo, const QString& keys) {
        activate(Form1);
        combo->setFocus();
        QTest::keyClicks(combo, keys);
    }
    const Measurement& m() const { return theMeasurement(); }
};

TEST_F(Presets, AreShownListedAndNotYetInForce) {
    EXPECT_TRUE(messages.errors.empty());
    // The file's CRLF line ends come back from the pane as single line feeds.
    EXPECT_EQ(Form3->Memo1->toPlainText(), "Flatbed;24\nMicroscope;350\n B ;7\n;5\n");
    ASSERT_EQ(Form1->Combo_scanner->count(), 4);
    EXPECT_EQ(Form1->Combo_scanner->itemText(2), " B ");
    EXPECT_EQ(Form1->Combo_scanner->itemText(3), "");
    // The chooser starts with a single blank, which equals none of the four names, not even the
    // empty one, so no preset is in force yet.
    EXPECT_EQ(Form1->Combo_scanner->currentText(), " ");
    EXPECT_FALSE(m().std);
    EXPECT_EQ(Form1->scanners.size(), 4u);
}

TEST_F(Presets, TypingTheStartOfANameCompletesItAndPutsItInForce) {
    QComboBox* chooser = Form1->Combo_scanner;
    // Removes the starting blank, so that the typed letter stands at the beginning of the text,
    // where completion can match it.
    chooser->clearEditText();
    type(chooser, QStringLiteral("F"));
    EXPECT_EQ(chooser->currentText(), "Flatbed");
    // The completed part is left selected, so a further key would replace it.
    EXPECT_EQ(chooser->lineEdit()->selectedText(), "latbed");
    EXPECT_TRUE(m().std);
    EXPECT_EQ(m().standard.length, 24);

    chooser->clearEditText();  // the empty name of ";5"
    EXPECT_TRUE(m().std);
    EXPECT_EQ(m().standard.length, 5);

    // Completion ignores case and keeps the letter as typed, giving "flatbed". The comparison with
    // the presets does respect case, so this text puts "Flatbed" out of force.
    type(chooser, QStringLiteral("f"));
    EXPECT_EQ(chooser->currentText(), "flatbed");
    EXPECT_FALSE(m().std);
    // Leaving the chooser, for a control or for another window, keeps the text as typed.
    Form1->Edit1->setFocus();
    activate(Form2);
    EXPECT_EQ(chooser->currentText(), "flatbed");
    EXPECT_FALSE(m().std);
}

TEST_F(Presets, NamesCountCaseAndBlanksAndPickingFromTheListWorks) {
    QComboBox* chooser = Form1->Combo_scanner;
    // The preset's name is " B " with its blanks, so a bare "B" matches nothing.
    chooser->setEditText(QStringLiteral("B"));
    EXPECT_FALSE(m().std);
    chooser->setCurrentIndex(1);
    EXPECT_TRUE(m().std);
    EXPECT_EQ(m().standard.length, 350);
    chooser->setCurrentIndex(2);
    EXPECT_EQ(m().standard.length, 7);
}

TEST_F(Presets, APresetMeasuresInMillimetres) {
    Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed"));
    Form1->Seriesmeasurment();
    // With mklick at 1 a pair of clicks completes one record.
    theMeasurement().mklick = 1;
    click(0, 10);
    click(60, 10);
    // The clicks lie 60 pixels apart and the preset has 24 pixels per millimetre: 60 / 24 = 2.5.
    // The column comes first in tableCell(), so this is the size column of the first record.
    EXPECT_EQ(Form3->tableCell(3, 1), "2.5");
}

class MissingPresets : public AppFixture {
protected:
    std::optional<QByteArray> scannerFile() const override { return std::nullopt; }
    void SetUp() override {
        // Notes which windows are up at the moment of the report, since by the time a test body
        // runs the start-up is over and the main window is visible.
        messages.onError = [this](const QString&) {
            // windowHandle() is null while a widget has no native window. That counts as not being
            // on screen.
            const QWindow* main = Form1->windowHandle();
            shownWhenReported = {Form2->isVisible(), Form3->isVisible(),
                                 main != nullptr && main->isVisible()};
        };
        // Comes after the handler is set, because the missing file is reported during this call.
        AppFixture::SetUp();
    }
    std::array<bool, 3> shownWhenReported{};
};

TEST_F(MissingPresets, AreReportedWhileImageAndDataWindowsAreUp) {
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0],
              QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                  .arg(path(QStringLiteral("scanner.txt"))));
    // The main window comes on screen only once the message is dismissed.
    EXPECT_EQ(shownWhenReported, (std::array<bool, 3>{true, true, false}));
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(Form1->Combo_scanner->count(), 0);
    EXPECT_TRUE(Form3->memo().text().isEmpty());
    // The program is usable: the chooser switches millimetres off, clicks are measured.
    theMeasurement().std = true;
    // std was set by hand just before, since otherwise a switch to false could not be seen. Here
    // the empty text matches no entry; with a preset of an empty name, as in Presets, the same
    // text would switch millimetres on.
    Form1->Combo_scanner->setEditText(QString());
    EXPECT_FALSE(theMeasurement().std);
    click(5, 5);
    EXPECT_EQ(theMeasurement().anzahl_klicks, 1);
}

class BadPresetLine : public AppFixture {
protected:
    std::optional<QByteArray> scannerFile() const override {
        // Three kinds of line: one with a second semicolon, one whose number has a trailing blank
        // and is refused, and a good one after it that is not reached.
        return QByteArray("A;1;2\r\nC;24 \r\nLate;9\r\n");
    }
};

// The list in the chooser and the entries that its text is compared with are not the same set. The
// list ends before the bad line, while the comparison also finds that line's entry and an empty
// one behind it.
TEST_F(BadPresetLine, StopsReadingThereButAllEntriesAreCompared) {
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0], "'24 ' is not a valid integer value.");
    ASSERT_EQ(Form1->Combo_scanner->count(), 1);
    EXPECT_EQ(Form1->Combo_scanner->itemText(0), "A");
    Form1->Combo_scanner->setEditText(QStringLiteral("A"));
    // The second semicolon does not end the number: "1;2" is read as 12.
    EXPECT_EQ(theMeasurement().standard.length, 12);
    Form1->Combo_scanner->setEditText(QStringLiteral("C"));  // the bad line's entry: 0 px/mm
    EXPECT_TRUE(theMeasurement().std);
    EXPECT_EQ(theMeasurement().standard.length, 0);
    Form1->Combo_scanner->setEditText(QString());  // the empty entry after it
    // Unlike in MissingPresets, the empty text finds an entry here, so std stays on with a length
    // of 0.
    EXPECT_TRUE(theMeasurement().std);
    EXPECT_EQ(theMeasurement().standard.length, 0);
    Form1->Combo_scanner->setEditText(QStringLiteral("Late"));  // never read
    EXPECT_FALSE(theMeasurement().std);
}

using Export = AppFixture;

// An export without records still has four lines: the date, the path of the picture (empty here),
// the count and the column heads.
TEST_F(Export, RightAfterStartUp) {
    EXPECT_EQ(saveMeasurement(),
              today() + "\r\n\r\nCounts:;0\r\nNumber;Replicate;Pixels;Size [mm];\r\n");
    EXPECT_EQ(Form3->PageControl1->currentIndex(), 0);
    // The pane holds the same four lines, each with its line end.
    EXPECT_EQ(Form3->Memo1->toPlainText().count(u'\n'), 4);
}

// The mode command alone opens record 0, which is exported with an empty label and zeros. The
// first measurement fills this record rather than adding another, which is why a single series
// elsewhere still gives a count of 1.
TEST_F(Export, RightAfterAModeCommand) {
    Form1->Seriesmeasurment();
    EXPECT_EQ(saveMeasurement(),
              today() + "\r\n\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n0;;0;0\r\n");
}

TEST_F(Export, ThreeSeriesRecords) {
    Form1->Seriesmeasurment();
    Form3->setReplicateText(QStringLiteral("R2"));
    theMeasurement().mklick = 1;
    // Records are numbered from 0, and as no preset is in force their sizes stay 0.
    series({120, 87, 99});
    EXPECT_EQ(saveMeasurement(), today() +
                                     "\r\n\r\nCounts:;3\r\nNumber;Replicate;Pixels;Size [mm];\r\n"
                                     "0;R2;120;0\r\n1;R2;87;0\r\n2;R2;99;0\r\n");
}

TEST_F(Export, SizesWithTheLocalesDecimalSeparator) {
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    theMeasurement().std = true;
    theMeasurement().standard.length = 12;
    series({50});
    // Begins at the count, so the two exports below can be compared without their date and path
    // lines.
    const QByteArray tail = "Counts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n0;R1;50;";
    // 50 pixels at 12 pixels per millimetre are 4.1666..., rounded to 4.17.
    EXPECT_TRUE(saveMeasurement().endsWith(tail + "4.17\r\n"));
    // The separator is changed between two saves of the same record, which shows that the export
    // applies it when saving, not when measuring.
    setLocaleFacts(LocaleFacts{QStringLiteral(","), QStringLiteral("dd/MM/yyyy")});
    EXPECT_TRUE(saveMeasurement().endsWith(tail + "4,17\r\n"));
    EXPECT_EQ(Form3->tableCell(3, 1), "4.17");  // the table keeps the text it was given
}

TEST_F(Export, LineTwoIsThePathLastChosenForLoading) {
    const QString bad = writeFile(QStringLiteral("notes.txt"), QByteArray("text"));
    // The text file is no picture, yet its path appears in line two: a path counts once it is
    // chosen, whether or not loading succeeds.
    loadPicture(bad);
    QByteArray file = saveMeasurement();
    EXPECT_TRUE(file.startsWith(today() + "\r\n" + bad.toUtf8() + "\r\nCounts:"));

    const QString good = writeFile(QStringLiteral("p.jpg"), gradientJpeg(20, 20));
    loadPicture(good);
    // Neither a picture from the clipboard nor a cancelled dialog supplies a path, so the last one
    // chosen has to survive both.
    QGuiApplication::clipboard()->setImage(whitePicture(30, 30));
    Form1->FromClipboard1Click();
    dialogs.answer(std::nullopt);
    Form1->loadpicture();  // cancelled
    file = saveMeasurement();
    EXPECT_TRUE(file.startsWith(today() + "\r\n" + good.toUtf8() + "\r\nCounts:"));
}

TEST_F(Export, ACancelledDialogWritesNothingButThePaneShowsTheLines) {
    // An answer of nullopt stands for a cancelled dialog.
    dialogs.answer(std::nullopt);
    Form1->SaveMeasurement1Click();
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files).isEmpty());
    // The pane is filled even though no file name was given, with the four lines of an export
    // without records.
    EXPECT_EQ(Form3->memo().lineCount(), 4);
    EXPECT_TRUE(Form3->Memo1->toPlainText().startsWith(QString::fromLatin1(today())));
}

TEST_F(Export, AFailedWriteIsReportedAndKeepsThePaneAndTheOldFile) {
    const QString file = path(QStringLiteral("old.csv"));
    ::writeFile(file, QByteArray("old"));
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    // Makes the export too big for the limit below. Each row takes at least 8 bytes ("0;;5;0" and
    // its line end), so 200 rows need at least 1600 bytes against 1024 allowed.
    for (int i = 0; i < 200; ++i) {
        click(0, 0);
        click(5, 0);
    }
    {
        FileSizeLimit limit(1024);
        // If the limit could not be set, the save would succeed and the test would prove nothing,
        // so it stops here.
        ASSERT_TRUE(limit.active());
        dialogs.answer(file);
        Form1->SaveMeasurement1Click();
    }
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_TRUE(
        messages.errors[0].startsWith(QStringLiteral("Cannot create file \"%1\"").arg(file)));
    // The old content survives, so a failed save must not have emptied or partly overwritten the
    // target.
    EXPECT_EQ(readFile(file), "old");
    // Four heading lines and one row for each pair of clicks: the pane has the whole export
    // although the file does not.
    EXPECT_EQ(Form3->memo().lineCount(), 4 + 200);

    // A second way to fail: the folder of the chosen file does not exist.
    dialogs.answer(path(QStringLiteral("missing/dir/x.csv")));
    Form1->SaveMeasurement1Click();
    ASSERT_EQ(messages.errors.size(), 2u);
    EXPECT_TRUE(messages.errors[1].contains(path(QStringLiteral("missing/dir/x.csv"))));
}

// The export is written in the encoding the presets file came in.
struct EncodingCase {
    const char* name;
    QByteArray scanner;
    // The bytes an export must begin with, empty for ANSI.
    QByteArray bom;
    // If both are false the case is ANSI or UTF-8, and the tests tell these apart by whether bom
    // is empty.
    bool utf16le, utf16be;
};

class ExportEncoding : public Export, public ::testing::WithParamInterface<EncodingCase> {
protected:
    // Read during start-up, so the encoding is settled before a test body runs.
    std::optional<QByteArray> scannerFile() const override { return GetParam().scanner; }
};

TEST_P(ExportEncoding, FollowsThePresetsFile) {
    Form1->Seriesmeasurment();
    Form3->setReplicateText(QStringLiteral("Gr\u00f6\u00dfe \u0101"));  // "ā" has no ANSI form
    theMeasurement().mklick = 1;
    series({7});
    const QByteArray bytes = saveMeasurement();
    // An empty bom passes this check trivially; the ANSI case is decided by the bytes of the body.
    ASSERT_TRUE(bytes.startsWith(GetParam().bom));
    const QByteArray body = bytes.mid(GetParam().bom.size());
    QString text;
    if (GetParam().utf16le || GetParam().utf16be) {
        QStringDecoder decode(GetParam().utf16le ? QStringConverter::Utf16LE
                                                 : QStringConverter::Utf16BE);
        text = decode(body);
        EXPECT_TRUE(text.endsWith(u"0;Gr\u00f6\u00dfe \u0101;7;0\r\n"));
    } else if (GetParam().bom.isEmpty()) {
        // The letters with an ANSI form take one byte each and "ā" becomes "?". The literal is
        // split after \xDF because a hex escape takes in all hex digits that follow, and "e" is
        // one.
        EXPECT_TRUE(
            body.endsWith("0;Gr\xF6\xDF"
                          "e ?;7;0\r\n"));
    } else {
        // The same text in UTF-8, where these letters take two bytes each. The split before "e"
        // has the same reason as above.
        EXPECT_TRUE(
            body.endsWith("0;Gr\xC3\xB6\xC3\x9F"
                          "e \xC4\x81;7;0\r\n"));
    }
}

// The code units of `text` as UTF-16 bytes, lone surrogates as they are.
QByteArray utf16Bytes(const QString& text, bool bigEndian) {
    QByteArray out;
    for (const QChar c : text) {
        // Splits each unit by hand, because a regular encoder may replace a lone surrogate. For
        // U+D800 high is D8 and low is 00, so the bytes are D8 00 in big-endian order and 00 D8 in
        // little-endian order.
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xff);
        out.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return out;
}

// A label typed with half of a surrogate pair (pasted from a broken source, say): ANSI has no
// character for it and writes "?", UTF-8 the replacement character, UTF-16 the unit itself.
TEST_P(ExportEncoding, ALoneSurrogateInTheLabelIsWrittenAsTheEncodingCan) {
    Form1->Seriesmeasurment();
    Form3->setReplicateText(QStringLiteral("R") + QChar(0xD800) + QStringLiteral("x"));
    theMeasurement().mklick = 1;
    series({7});
    const QByteArray bytes = saveMeasurement();
    // A character that the encoding cannot write is replaced without a report.
    EXPECT_TRUE(messages.errors.empty());
    ASSERT_TRUE(bytes.startsWith(GetParam().bom));
    if (GetParam().utf16le || GetParam().utf16be) {
        // Compared as bytes, not decoded as in the test above, since a decoder would not hand a
        // lone surrogate back unchanged.
        EXPECT_TRUE(bytes.endsWith(
            utf16Bytes(QStringLiteral("0;R") + QChar(0xD800) + QStringLiteral("x;7;0\r\n"),
                       GetParam().utf16be)));
    } else if (GetParam().bom.isEmpty()) {
        EXPECT_TRUE(bytes.endsWith("0;R?x;7;0\r\n"));
    } else {
        // EF BF BD is U+FFFD in UTF-8. No split is needed after \xBD, as "x" is not a hex digit.
        EXPECT_TRUE(bytes.endsWith("0;R\xEF\xBF\xBDx;7;0\r\n"));
    }
    // The table keeps the label as typed.
    EXPECT_EQ(Form3->tableCell(1, 1), QStringLiteral("R") + QChar(0xD800) + QStringLiteral("x"));
}

// Each file holds the single preset "A;1". The UTF-16 ones contain NULs, so their length is given:
// 2 bytes of byte-order mark and 5 units of 2 bytes make 12. In the big-endian literal the split
// before "1" keeps "\0" and the digit from being read as one octal escape.
INSTANTIATE_TEST_SUITE_P(Encodings, ExportEncoding,
                         ::testing::Values(EncodingCase{"Ansi", "A;1\r\n", "", false, false},
                                           EncodingCase{"Utf8",
                                                        "\xEF\xBB\xBF"
                                                        "A;1\r\n",
                                                        "\xEF\xBB\xBF", false, false},
                                           EncodingCase{"Utf16LE",
                                                        QByteArray("\xFF\xFE"
                                                                   "A\0;\0"
                                                                   "1\0\r\0\n\0",
                                                                   12),
                                                        "\xFF\xFE", true, false},
                                           EncodingCase{"Utf16BE",
                                                        QByteArray("\xFE\xFF\0A\0;\0"
                                                                   "1\0\r\0\n",
                                                                   12),
                                                        "\xFE\xFF", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Run by CTest a second time with LC_ALL=de_DE.UTF-8: the system locale's separator and date.
TEST_F(Export, InTheGermanLocale) {
    if (qgetenv("LC_ALL") != "de_DE.UTF-8")
        GTEST_SKIP() << "runs under LC_ALL=de_DE.UTF-8";
    // Replaces the fixed facts of the fixture with those of the locale the process runs under.
    setLocaleFacts(readSystemLocaleFacts());
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    theMeasurement().std = true;
    theMeasurement().standard.length = 12;
    series({50});
    const QByteArray file = saveMeasurement();
    const QByteArray date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
    EXPECT_EQ(file,
              date + "\r\n\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n0;R1;50;4,17\r\n");
}

// Run by CTest under LC_ALL=de_DE.UTF-8 as well. The fixture put other facts in force than the
// system's (a full stop, dd/MM/yyyy); the application's news that the system's settings changed
// makes the program read them again.
TEST_F(Export, FollowsTheSystemsSettingsWhenTheyChange) {
    if (qgetenv("LC_ALL") != "de_DE.UTF-8")
        GTEST_SKIP() << "runs under LC_ALL=de_DE.UTF-8";
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    theMeasurement().std = true;
    theMeasurement().standard.length = 12;
    series({50});
    const QByteArray tail = "\r\n\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n0;R1;50;";
    // Shows that the fixture's facts are in force first, so the different result below can be put
    // down to the event.
    EXPECT_EQ(saveMeasurement(), today() + tail + "4.17\r\n");

    QEvent change(QEvent::LocaleChange);
    // sendEvent() returns after the event has been handled, so the next export can follow at once.
    QCoreApplication::sendEvent(qApp, &change);
    const QByteArray date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
    // The record is the same one; its date format and separator now follow the system.
    EXPECT_EQ(saveMeasurement(), date + tail + "4,17\r\n");
}

// scanner.txt as scanners and users hand it over: very many lines, one very long line, broken
// encodings behind a byte-order mark, or no file at all but a folder of that name.
class HugePresets : public AppFixture {
protected:
    static constexpr int kLines = 300000;
    std::optional<QByteArray> scannerFile() const override {
        QByteArray bytes;
        // i % 97 + 1 runs from 1 to 97, so no preset has 0 pixels per millimetre, and neighbouring
        // lines differ.
        for (int i = 0; i < kLines; ++i)
            bytes +=
                "Scanner " + QByteArray::number(i) + ';' + QByteArray::number(i % 97 + 1) + "\r\n";
        return bytes;
    }
};

TEST_F(HugePresets, ThreeHundredThousandLinesAreAllReadAtStartUp) {
    EXPECT_TRUE(messages.errors.empty());
    ASSERT_EQ(Form1->scanners.size(), std::size_t(kLines));
    EXPECT_EQ(Form1->Combo_scanner->count(), kLines);
    EXPECT_EQ(Form1->Combo_scanner->itemText(kLines - 1), "Scanner 299999");
    EXPECT_EQ(Form1->Combo_scanner->currentText(), " ");
    EXPECT_EQ(Form3->memo().lineCount(), kLines);
    EXPECT_EQ(Form3->Memo1->blockCount(), kLines + 1);  // and an empty block after the last end
    // Finding the last name shows that the comparison reaches the end of the entries. Its length
    // is 299999 % 97 + 1 = 75 + 1 = 76.
    Form1->Combo_scanner->setEditText(QStringLiteral("Scanner 299999"));
    EXPECT_TRUE(theMeasurement().std);
    EXPECT_EQ(theMeasurement().standard.length, 299999 % 97 + 1);
}

class MegabyteLinePresets : public AppFixture {
protected:
    // The long line's semicolon lies beyond the 4096 characters a line is read to.
    std::optional<QByteArray> scannerFile() const override {
        // 1 << 20 is 1048576 characters ahead of the semicolon.
        return QByteArray("Flatbed;24\r\n") + QByteArray(1 << 20, 'x') + ";5\r\nLate;9\r\n";
    }
};

TEST_F(MegabyteLinePresets, IsShownWholeButReadAsItsFirst4096Characters) {
    ASSERT_EQ(messages.errors.size(), 1u);
    // Cut at 4096 characters the line has no semicolon left, so all of it becomes the name and the
    // number is an empty text, which is refused.
    EXPECT_EQ(messages.errors[0], "'' is not a valid integer value.");
    EXPECT_EQ(Form3->memo().lineCount(), 3);
    // The "x" characters, 2 more for ";5", and 1 for the block separator that QTextBlock::length()
    // counts.
    EXPECT_EQ(Form3->Memo1->document()->findBlockByNumber(1).length(), (1 << 20) + 3);
    // One entry for each of the three lines, although reading stopped at the second. As in
    // BadPresetLine, the entries outnumber the items in the chooser.
    ASSERT_EQ(Form1->scanners.size(), 3u);
    EXPECT_EQ(Form1->scanners[1].Name, QString(MemoText::kMaxLineLength, u'x'));
    EXPECT_EQ(Form1->scanners[1].pixel_pro_mm, 0);
    ASSERT_EQ(Form1->Combo_scanner->count(), 1);  // the presets before it stay usable
    Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed"));
    EXPECT_EQ(theMeasurement().standard.length, 24);
}

// A literal's bytes without the NUL that ends it, NULs inside included.
template <std::size_t N>
QByteArray bytesOf(const char (&literal)[N]) {
    // N counts the closing NUL, hence the minus one. The length is passed because QByteArray would
    // otherwise end at the first NUL, which in UTF-16 text comes within the first characters.
    return QByteArray(literal, N - 1);
}

// What a byte-order mark promises and the bytes after it do not keep.
struct BrokenEncodingCase {
    const char* name;
    QByteArray scanner;
    QString firstName;  // the first preset's name as read
    // Comes after the broken bytes in the file, so a correct value shows that reading went on past
    // them.
    int pixelsPerMm;
};

class BrokenEncoding : public AppFixture, public ::testing::WithParamInterface<BrokenEncodingCase> {
protected:
    std::optional<QByteArray> scannerFile() const override { return GetParam().scanner; }
};

TEST_P(BrokenEncoding, IsReadWithoutAnErrorAndTheNameKeepsWhatWasReadable) {
    EXPECT_TRUE(messages.errors.empty());
    // Two lines give two entries; the odd byte after the last line end in the little-endian case
    // adds no third.
    ASSERT_EQ(Form1->scanners.size(), 2u);
    EXPECT_EQ(Form1->scanners[0].Name, GetParam().firstName);
    EXPECT_EQ(Form1->scanners[0].pixel_pro_mm, GetParam().pixelsPerMm);
    EXPECT_EQ(Form1->scanners[1], (TScanner{QStringLiteral("B"), 2}));
    ASSERT_EQ(Form1->Combo_scanner->count(), 2);
    EXPECT_EQ(Form1->Combo_scanner->itemText(0), GetParam().firstName);
    Form1->Combo_scanner->setCurrentIndex(0);
    // The chooser's text has to equal the stored name exactly for this, so replacement characters
    // and lone surrogates must be the same in both.
    EXPECT_TRUE(theMeasurement().std);
    EXPECT_EQ(theMeasurement().standard.length, GetParam().pixelsPerMm);
}

// The damage stays local. In the first case C3 B6 still reads as "ö" and FF alone becomes U+FFFD;
// in the UTF-16 cases the lone surrogate is kept as a unit of the name. The literals are split
// before a digit that follows "\0", as the two would otherwise form one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenEncoding,
    ::testing::Values(
        // A byte that begins no UTF-8 sequence.
        BrokenEncodingCase{"Utf8InvalidByte", bytesOf("\xEF\xBB\xBFGr\xC3\xB6\xFF;7\r\nB;2\r\n"),
                           u"Gr\u00f6\ufffd"_qs, 7},
        // A high surrogate with no low one after it, and an odd byte at the very end.
        BrokenEncodingCase{"Utf16LELoneSurrogateAndOddByte",
                           bytesOf("\xFF\xFE"
                                   "A\0\x00\xD8;\0"
                                   "5\0\r\0\n\0B\0;\0"
                                   "2\0\r\0\n\0X"),
                           QStringLiteral("A") + QChar(0xD800), 5},
        BrokenEncodingCase{"Utf16BELoneLowSurrogate",
                           bytesOf("\xFE\xFF\xDC\x00\0A\0;\0"
                                   "3\0\r\0\n\0B\0;\0"
                                   "2\0\r\0\n"),
                           QChar(0xDC00) + QStringLiteral("A"), 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder where the presets file should be: it cannot be opened for reading.
class PresetsFolder : public AppFixture {
protected:
    // Keeps the fixture from writing a file under the name that the folder takes.
    std::optional<QByteArray> scannerFile() const override { return std::nullopt; }
    void SetUp() override {
        // Made before the program starts and looks for its presets. If it fails, the assertion
        // ends SetUp() and the test body does not run.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("scanner.txt")));
        AppFixture::SetUp();
    }
};

TEST_F(PresetsFolder, IsReportedWithItsFullPathAndTheProgramGoesOn) {
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0],
              QStringLiteral("Cannot open file \"%1\". file to open is a directory.")
                  .arg(path(QStringLiteral("scanner.txt"))));
    EXPECT_TRUE(Form1->scanners.empty());
    EXPECT_EQ(Form1->Combo_scanner->count(), 0);
    EXPECT_TRUE(Form3->memo().text().isEmpty());
    // Measuring must work without any presets.
    click(5, 5);
    EXPECT_EQ(theMeasurement().anzahl_klicks, 1);
}

// A pipe where the presets file should be: opening it would wait for a writer for good.
class PresetsPipe : public AppFixture {
protected:
    std::optional<QByteArray> scannerFile() const override { return std::nullopt; }
    void SetUp() override {
        const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("scanner.txt")));
        // mkfifo() takes a path in the file system's own encoding, hence encodeName() above, and
        // returns 0 on success. Mode 0600 lets the owner read and write.
        ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
        AppFixture::SetUp();
    }
};

// The pipe has no writer, so a program that opened it to read would hang in SetUp() and never
// reach these checks. It has to find out what kind of file it is first.
TEST_F(PresetsPipe, IsReportedAtOnceAndTheProgramGoesOn) {
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0],
              QStringLiteral("Cannot open file \"%1\". It is a device or a pipe, not a file.")
                  .arg(path(QStringLiteral("scanner.txt"))));
    EXPECT_TRUE(Form1->scanners.empty());
    EXPECT_TRUE(Form3->memo().text().isEmpty());
    EXPECT_TRUE(Form1->isVisible());
}

}  // namespace
