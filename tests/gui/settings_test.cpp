/*
 * Checks how the cursor size and colour set in the main window reach the measurement and the pen,
 * and how failures become messages. The size text is converted on each change and once more when
 * the focus moves to another control; text that does not convert is reported and the last good
 * size stays. Tests that move the focus activate the window first, because focus changes take
 * effect only in an active window. The error handler tests do without the windows and collect the
 * messages themselves.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <stdexcept>

#include "picture/colour_box.h"
#include "platform/error.h"
#include "tests/gui/app_fixture.h"
#include "ui/guard.h"

using namespace Qt::StringLiterals;

namespace {

using Settings = AppFixture;

TEST_F(Settings, TypingIntoTheSizeFieldTakesEachStep) {
    activate(Form1);
    Form1->Edit1->setFocus();
    // The first key then replaces the initial "10" instead of adding to it.
    Form1->Edit1->selectAll();
    QTest::keyClick(Form1->Edit1, Qt::Key_2);
    EXPECT_EQ(theMeasurement().size, 2);
    QTest::keyClick(Form1->Edit1, Qt::Key_5);
    EXPECT_EQ(theMeasurement().size, 25);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(Settings, AnEmptiedSizeFieldIsReportedAndTheSizeKept) {
    // A size other than the initial 10, so that the last line tells keeping the value from falling
    // back to the default.
    Form1->Edit1->setText(QStringLiteral("25"));
    Form1->Edit1->clear();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0], "'' is not a valid integer value.");
    EXPECT_EQ(theMeasurement().size, 25);
}

struct SizeText {
    const char* text;
    int size;  // -1: rejected
};

class SizeField : public Settings, public ::testing::WithParamInterface<SizeText> {};

TEST_P(SizeField, ConvertsOrRejects) {
    Form1->Edit1->setText(QString::fromLatin1(GetParam().text));
    if (GetParam().size < 0) {
        ASSERT_EQ(messages.errors.size(), 1u);
        // The message quotes the rejected text unchanged, including a trailing blank as in '12 '.
        EXPECT_TRUE(
            messages.errors[0].contains(u'\'' + QString::fromLatin1(GetParam().text) + u'\''));
        EXPECT_EQ(theMeasurement().size, 10);
    } else {
        EXPECT_TRUE(messages.errors.empty());
        EXPECT_EQ(theMeasurement().size, GetParam().size);
    }
}

// A dollar sign marks hexadecimal: $1A is 16 + 10 = 26. A leading blank is accepted, a trailing
// one is not. 2147483648 is one more than a signed 32-bit integer can hold.
INSTANTIATE_TEST_SUITE_P(Texts, SizeField,
                         ::testing::Values(SizeText{"$1A", 26}, SizeText{" 12", 12},
                                           SizeText{"12 ", -1}, SizeText{"-", -1},
                                           SizeText{"abc", -1}, SizeText{"2147483648", -1}));

TEST_F(Settings, LeavingTheSizeFieldForAnotherControlTakesItAgain) {
    activate(Form1);
    Form1->Edit1->setFocus();
    Form1->Edit1->setText(QString());  // reported once by the change
    ASSERT_EQ(messages.errors.size(), 1u);
    Form1->Combo_scanner->setFocus();  // and once more by leaving
    EXPECT_EQ(messages.errors.size(), 2u);
    EXPECT_EQ(theMeasurement().size, 10);
}

TEST_F(Settings, SwitchingToAnotherWindowDoesNotLeaveTheControl) {
    activate(Form1);
    Form1->Edit1->setFocus();
    Form1->Edit1->setText(QString());
    ASSERT_EQ(messages.errors.size(), 1u);
    // The edit field stays the focus widget of its own window, so its text is not converted again
    // and no second message appears.
    activate(Form3);
    EXPECT_EQ(messages.errors.size(), 1u);
}

TEST_F(Settings, ShowingAPictureResetsThePenToBlackUntilTheColourBoxActs) {
    QImage white(100, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    Form2->showPicture(white);
    EXPECT_EQ(Form2->Image1->Canvas().penColor(), QColor(Qt::black));
    theMeasurement().counting = true;
    click(50, 50);
    // A cross-hair of size 10 reaches 5 pixels to the left of the click: 50 - 5 = 45. Likewise 20
    // - 5 = 15 below.
    EXPECT_EQ(shown().pixelColor(45, 50), QColor(Qt::black));

    // Choosing a colour gives it to the pen.
    Form1->ColorBox1->selectName(QStringLiteral("clRed"));
    click(20, 20);
    EXPECT_EQ(shown().pixelColor(15, 20), QColor(Qt::red));

    // Moving the focus into the colour box and on to another control applies it again.
    Form2->showPicture(white);
    activate(Form1);
    Form1->ColorBox1->setFocus();
    Form1->Edit1->setFocus();
    EXPECT_EQ(Form2->Image1->Canvas().penColor(), QColor(Qt::red));
}

// The last character's code is compared with that of the full stop, 0x2E. So '!' (0x21), ')'
// (0x29) and a blank (0x20) end a text as they are, while letters, also accented ones, get a full
// stop. An empty text stays empty.
TEST(ErrorHandler, AddsAFullStopUnlessTheTextEndsAtOrBelowIt) {
    EXPECT_EQ(errorBoxText(QStringLiteral("Disk full")), "Disk full.");
    EXPECT_EQ(errorBoxText(QStringLiteral("Done.")), "Done.");
    EXPECT_EQ(errorBoxText(QStringLiteral("Stop!")), "Stop!");
    EXPECT_EQ(errorBoxText(QStringLiteral("(see above)")), "(see above)");
    EXPECT_EQ(errorBoxText(QStringLiteral("trailing ")), "trailing ");
    EXPECT_EQ(errorBoxText(QStringLiteral("a-")), "a-");   // '-' is below '.'
    EXPECT_EQ(errorBoxText(QStringLiteral("a/")), "a/.");  // '/' is above
    EXPECT_EQ(errorBoxText(QStringLiteral("R\u00e9sum\u00e9")), "R\u00e9sum\u00e9.");
    EXPECT_EQ(errorBoxText(QString()), "");
}

TEST(ErrorHandler, TheGuardReportsAndCarriesOn) {
    RecordingMessages messages;
    int after = 0;
    guarded([&] {
        ++after;
        throw Error(QStringLiteral("Cannot open file \"/x\". No such file or directory"));
    });
    // Reached only because the guard let nothing escape above. Running out of memory has a fixed
    // message, not the exception's own text.
    guarded([&] { throw std::bad_alloc(); });
    ASSERT_EQ(messages.errors.size(), 2u);
    EXPECT_EQ(messages.errors[0], "Cannot open file \"/x\". No such file or directory.");
    EXPECT_EQ(messages.errors[1], "Out of memory.");
    EXPECT_EQ(after, 1);
}

// Failures from libraries come as std::exception with a text of their own, in UTF-8.
TEST(ErrorHandler, TheGuardReportsALibrarysExceptionWithItsText) {
    RecordingMessages messages;
    guarded([] { throw std::out_of_range("vector::_M_range_check: __n (which is 3) >= 0"); });
    guarded([] {
        // The literal is split because a hex escape takes in all hex digits that follow: the 'b'
        // would otherwise become part of \x9E.
        throw std::runtime_error(
            "Datei \xE2\x80\x9E"
            "b\xC3\xA4r\xE2\x80\x9C fehlt");
    });
    guarded([] { throw std::runtime_error("Stopped (signal)"); });
    EXPECT_EQ(messages.errors, (std::vector<QString>{
                                   u"vector::_M_range_check: __n (which is 3) >= 0."_s,
                                   u"Datei \u201Eb\u00E4r\u201C fehlt."_s, u"Stopped (signal)"_s}));
}

}  // namespace
