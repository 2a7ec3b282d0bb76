// Clicks taken back and done again on the displayed picture, to the byte, and the data window
// with them; and where a history ends.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "picture/colour_box.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/noise_picture.h"

namespace {

using Undo = AppFixture;

// "" when equal, else where they first differ.
std::string difference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size() || actual.format() != expected.format())
        return "size or format differs";
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = actual.constScanLine(y);
        const auto* e = expected.constScanLine(y);
        const qsizetype n = qsizetype(actual.width()) * actual.depth() / 8;
        for (qsizetype i = 0; i < n; ++i) {
            if (a[i] != e[i]) {
                return "byte " + std::to_string(i) + " of row " + std::to_string(y) + " differs";
            }
        }
    }
    return "";
}

// What the data window shows: read-outs and every table cell.
std::vector<QString> dataWindow() {
    std::vector<QString> shown{Form3->readoutsVisible() ? u"visible"_qs : u"hidden"_qs,
                               Form3->Label1->text(),
                               Form3->Label2->text(),
                               Form3->Label5->text(),
                               Form3->Label3->text(),
                               QString::number(Form3->tableRowCount())};
    for (int row = 1; row < Form3->tableRowCount(); ++row) {
        for (int column = 0; column < 4; ++column)
            shown.push_back(Form3->tableCell(column, row));
    }
    return shown;
}

// Series clicks whose cross-hairs, lines and numbers cross each other and run over the edges
// of a w x h picture, in two pen colours.
void crossingClicks(AppFixture& app, int w, int h) {
    const std::vector<QPoint> clicks = {{2, 3},      {w - 3, h - 2}, {w - 2, 4}, {3, h - 4},
                                        {w / 2, 0},  {w / 2, h - 1}, {0, h / 2}, {w - 1, h / 2},
                                        {w - 8, 20}, {w + 30, 25}};
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        if (i == 4)
            Form1->ColorBox1->selectName(QStringLiteral("clRed"));
        app.click(clicks[i].x(), clicks[i].y());
    }
}

// Undo all gives the picture as before the first click, redo all as after the last, on the
// reduced copy of a clipboard picture.
TEST_F(Undo, EveryClickTakenBackAndDoneAgainToTheByte) {
    QGuiApplication::clipboard()->setImage(noisePicture(320, 200));
    Form1->FromClipboard1Click();
    ASSERT_TRUE(Form1->load);
    Form1->Seriesmeasurment();
    const QImage before = Form1->bitmap_klein.copy();
    const std::vector<QString> dataBefore = dataWindow();

    crossingClicks(*this, 320, 200);
    const QImage after = shown().copy();
    const std::vector<QString> dataAfter = dataWindow();
    ASSERT_NE(difference(after, before), "");
    EXPECT_TRUE(Form1->UndoClick->isEnabled());
    EXPECT_FALSE(Form1->RedoClick->isEnabled());

    while (Form1->UndoClick->isEnabled())
        Form1->UndoClick->trigger();
    EXPECT_EQ(difference(shown(), before), "");
    EXPECT_EQ(dataWindow(), dataBefore);
    EXPECT_EQ(theMeasurement().anzahl_klicks, 0);
    EXPECT_TRUE(Form1->RedoClick->isEnabled());

    // Done again as they were done, whatever the pen says now.
    Form1->ColorBox1->selectName(QStringLiteral("clLime"));
    while (Form1->RedoClick->isEnabled())
        Form1->RedoClick->trigger();
    EXPECT_EQ(difference(shown(), after), "");
    EXPECT_EQ(dataWindow(), dataAfter);
    EXPECT_TRUE(messages.errors.empty());
}

// The same on the full-size view of a large picture, whose displayed copy takes pixels of its
// own only where marks fall: taken back before anything asks for the whole picture.
TEST_F(Undo, OnTheFullSizeViewOfALargePicture) {
    loadPicture(writeFile(QStringLiteral("large.jpg"), gradientJpeg(4000, 3000)));
    Form1->Scale();
    ASSERT_TRUE(Form2->Image1->autoSize());
    Form1->Seriesmeasurment();
    const QImage before = Form1->Bitmap.copy();

    crossingClicks(*this, 4000, 3000);
    while (Form1->UndoClick->isEnabled())
        Form1->UndoClick->trigger();
    // Full Size back writes the view into the full-size picture: it must be untouched.
    EXPECT_EQ(difference(shown(), before), "");

    while (Form1->RedoClick->isEnabled())
        Form1->RedoClick->trigger();
    const QImage after = shown().copy();
    Form1->Scale();
    EXPECT_EQ(difference(Form1->Bitmap, after), "");
    EXPECT_FALSE(Form1->UndoClick->isEnabled());  // a picture shown: a new history
}

TEST_F(Undo, ACalibrationIsTakenBackAndAnnouncedAgain) {
    QGuiApplication::clipboard()->setImage(noisePicture(200, 200));
    Form1->FromClipboard1Click();
    theMeasurement().pictureLoaded();
    Form1->Standard1Click();
    for (int y : {10, 30, 50}) {
        click(10, y);
        click(20 + y / 20, y);
    }
    ASSERT_EQ(messages.messages, std::vector<QString>{"1 mm equals 11 pixels"});
    Form1->UndoClick->trigger();
    EXPECT_TRUE(theMeasurement().getstand);
    EXPECT_FALSE(theMeasurement().std);
    EXPECT_EQ(Form3->tableRowCount(), 3);
    Form1->RedoClick->trigger();
    EXPECT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(theMeasurement().standard.length, 11);
    EXPECT_TRUE(theMeasurement().std);
}

// Each of these begins a new history: nothing before it can be taken back.
TEST_F(Undo, WhatStartsANewHistory) {
    const QString jpeg = writeFile(QStringLiteral("p.jpg"), gradientJpeg(300, 200));
    loadPicture(jpeg);
    const std::vector<std::pair<const char*, std::function<void()>>> boundaries = {
        {"Series Measurement", [] { Form1->Seriesmeasurment(); }},
        {"Single Measurement", [] { Form1->SingleMeasurement1Click(); }},
        {"Standard", [] { Form1->Standard1Click(); }},
        {"Counting", [] { Form1->Counting1Click(); }},
        {"Full Size", [] { Form1->Scale(); }},
        {"Load Picture", [&] { loadPicture(jpeg); }},
        {"Load Picture of no picture", [&] { loadPicture(path(u"none.jpg"_qs)); }},
        {"Load from Clipboard",
         [] {
             QGuiApplication::clipboard()->setImage(noisePicture(50, 40));
             Form1->FromClipboard1Click();
         }},
        {"Save Picture's stamp",
         [&] {
             dialogs.answer(std::nullopt);  // even cancelled, the stamp is on the picture
             Form1->Savepicture();
         }},
    };
    for (const auto& [name, command] : boundaries) {
        SCOPED_TRACE(name);
        click(40, 40);
        click(60, 80);
        Form1->UndoClick->trigger();
        ASSERT_TRUE(Form1->UndoClick->isEnabled());
        ASSERT_TRUE(Form1->RedoClick->isEnabled());
        command();
        EXPECT_FALSE(Form1->UndoClick->isEnabled());
        EXPECT_FALSE(Form1->RedoClick->isEnabled());
    }
}

// Ctrl+Z and Ctrl+Y reach the commands from the image window, as every command's keys do.
TEST_F(Undo, TheShortcutsWorkFromTheImageWindow) {
    QGuiApplication::clipboard()->setImage(noisePicture(100, 100));
    Form1->FromClipboard1Click();
    Form1->Seriesmeasurment();
    click(10, 10);
    activate(Form2);
    QTest::keyClick(Form2, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(theMeasurement().anzahl_klicks, 0);
    QTest::keyClick(Form2, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(theMeasurement().anzahl_klicks, 1);
    QTest::keyClick(Form2, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Form2, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(theMeasurement().anzahl_klicks, 1);
}

}  // namespace

namespace {

// The Edit menu names the step it would take back or do again.
TEST_F(Undo, TheEditMenuNamesTheStep) {
    Form2->showPicture(whitePicture(300, 200));
    EXPECT_EQ(Form1->UndoClick->text(), QStringLiteral("Undo Click"));
    EXPECT_EQ(Form1->RedoClick->text(), QStringLiteral("Redo Click"));
    Form1->Seriesmeasurment();
    click(10, 10);
    EXPECT_EQ(Form1->UndoClick->text(), QStringLiteral("Undo Click"));
    // Auto Length's step: a dark bar found with one press.
    QImage sheet = whitePicture(900, 600);
    for (int y = 95; y < 105; ++y) {
        for (int x = 50; x < 250; ++x)
            sheet.setPixel(x, y, qRgb(20, 20, 20));
    }
    Form1->Bitmap = sheet;
    Form2->showPicture(sheet);
    Form1->AutoLength1Click();
    click(150, 100);
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_EQ(Form1->UndoClick->text(), QStringLiteral("Undo Auto Length"));
    Form1->UndoClick->trigger();
    EXPECT_EQ(Form1->RedoClick->text(), QStringLiteral("Redo Auto Length"));
    EXPECT_EQ(Form1->UndoClick->text(), QStringLiteral("Undo Click"));
    EXPECT_FALSE(Form1->UndoClick->isEnabled());
    // The shortcuts stay whatever the name.
    EXPECT_EQ(Form1->RedoClick->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(Form1->UndoClick->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
}

}  // namespace
