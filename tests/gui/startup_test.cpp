/*
 * Checks the program as it stands right after the fixture has started it: where the windows are,
 * what they contain, the drawing settings, the tab order and the menus with their shortcuts. The
 * later tests close, minimize and bring back the image and data windows, which are hidden rather
 * than destroyed, so the same pointers stay usable. Window commands and keys are tried with the
 * main window activated first. The last test destroys the main window and goes on measuring in the
 * others.
 */
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include "picture/colour_box.h"
#include "tests/gui/app_fixture.h"

namespace {

using Startup = AppFixture;

TEST_F(Startup, ArrangesTheThreeWindows) {
    EXPECT_EQ(Form1->pos(), QPoint(0, 0));
    EXPECT_EQ(Form1->width(), 1000);
    // Positions are the windows' outer corners, sizes their client areas.
    EXPECT_EQ(Form2->pos(), QPoint(0, 135));
    EXPECT_EQ(Form2->size(), QSize(1000, 700));
    // The data window goes to x 1000 whatever the screen's width (here narrower than that).
    EXPECT_LT(QGuiApplication::primaryScreen()->geometry().width(), 1000);
    EXPECT_EQ(Form3->pos(), QPoint(1000, 0));
    EXPECT_EQ(Form3->size(), QSize(495, 770));
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_TRUE(Form3->isVisible());
}

TEST_F(Startup, CaptionsAndInitialContents) {
    EXPECT_EQ(Form1->windowTitle(), "Length Measurements");
    EXPECT_EQ(Form2->windowTitle(), "Image");
    EXPECT_EQ(Form3->windowTitle(), "Data");
    EXPECT_EQ(Form1->cursor().shape(), Qt::CrossCursor);

    EXPECT_EQ(Form1->Label2->text(), "Cursor colour");
    EXPECT_EQ(Form1->Label4->text(), "Cursor size");
    EXPECT_EQ(Form1->Label1->text(), "Refernce");
    EXPECT_EQ(Form1->ColorBox1->currentText(), "clNavy");
    EXPECT_EQ(Form1->Edit1->text(), "10");
    // The scanner box starts on an entry of one blank, not on an empty text.
    EXPECT_EQ(Form1->Combo_scanner->currentText(), " ");
    EXPECT_EQ(Form1->ColorBox1->geometry(), QRect(25, 26, 179, 22));
    EXPECT_EQ(Form1->Edit1->geometry(), QRect(225, 25, 89, 24));
    EXPECT_EQ(Form1->Combo_scanner->geometry(), QRect(343, 25, 211, 24));

    EXPECT_EQ(Form3->PageControl1->tabText(0), "Measurements");
    EXPECT_EQ(Form3->PageControl1->tabText(1), "Scanner Information");
    EXPECT_EQ(Form3->PageControl1->currentIndex(), 0);
    ASSERT_EQ(Form3->PageControl1->count(), 3);
    EXPECT_EQ(Form3->PageControl1->tabText(2), "Statistics");
    EXPECT_EQ(Form3->PageControl1->widget(2), Form3->TabSheet3);
    EXPECT_EQ(Form3->Combo_replikate->currentText(), "R1");
    // The replicates run from R1 to R13, so index 12 is the last.
    EXPECT_EQ(Form3->Combo_replikate->count(), 13);
    EXPECT_EQ(Form3->Combo_replikate->itemText(12), "R13");
    for (QLabel* l : {Form3->Label1, Form3->Label2, Form3->Label6, Form3->Label5, Form3->Label7,
                      Form3->Label3}) {
        // isHidden() asks for the label's own state. isVisible() would also be false for a label
        // that merely sits on a page not shown at the moment.
        EXPECT_TRUE(l->isHidden()) << l->text().toStdString();
    }
    EXPECT_EQ(Form3->Label4->text(), "Replicate No.");
    EXPECT_EQ(Form3->Label6->text(), "Counts:");
    EXPECT_EQ(Form3->Label7->text(), "Length:");
    EXPECT_EQ(Form3->Label3->text(), "Label3");

    // A blank header row and four empty rows of 64 x 24 cells; selectable, not editable.
    EXPECT_EQ(Form3->tableRowCount(), 5);
    EXPECT_EQ(Form3->StringGrid1->columnCount(), 4);
    EXPECT_EQ(Form3->StringGrid1->columnWidth(0), 64);
    EXPECT_EQ(Form3->StringGrid1->rowHeight(0), 24);
    EXPECT_EQ(Form3->StringGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_NE(Form3->StringGrid1->selectionMode(), QAbstractItemView::NoSelection);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Form3->tableCell(c, 0), "");
    EXPECT_EQ(Form3->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(Startup, TakesTheDrawingSettings) {
    const Measurement& m = theMeasurement();
    EXPECT_EQ(m.size, 10);
    EXPECT_TRUE(m.new_);
    EXPECT_FALSE(Form1->load);
    // The same navy the colour box starts with, clNavy.
    EXPECT_EQ(Form2->Image1->Canvas().penColor(), QColor(0, 0, 128));
    // The white picture of the control's size, made when the pen colour was first set.
    EXPECT_EQ(shown().size(), QSize(129, 129));
    // The middle of the 129 x 129 picture.
    EXPECT_EQ(shown().pixelColor(64, 64), QColor(Qt::white));
    EXPECT_TRUE(Form2->Image1->autoSize());
    EXPECT_EQ(Form2->Image1->pos(), QPoint(0, 0));
}

TEST_F(Startup, ColourBoxOffersTheSixteenColoursAsSwatches) {
    const std::vector<std::pair<QString, QColor>> expected = {
        {"clBlack", {0, 0, 0}},      {"clMaroon", {128, 0, 0}},    {"clGreen", {0, 128, 0}},
        {"clOlive", {128, 128, 0}},  {"clNavy", {0, 0, 128}},      {"clPurple", {128, 0, 128}},
        {"clTeal", {0, 128, 128}},   {"clGray", {128, 128, 128}},  {"clSilver", {192, 192, 192}},
        {"clRed", {255, 0, 0}},      {"clLime", {0, 255, 0}},      {"clYellow", {255, 255, 0}},
        {"clBlue", {0, 0, 255}},     {"clFuchsia", {255, 0, 255}}, {"clAqua", {0, 255, 255}},
        {"clWhite", {255, 255, 255}}};
    // Stops the test here on a different count, because the loop reads both lists by the same
    // index.
    ASSERT_EQ(Form1->ColorBox1->count(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Form1->ColorBox1->itemText(i), expected[i].first);
        EXPECT_EQ(Form1->ColorBox1->itemData(i).value<QColor>(), expected[i].second);
        // The middle of the 16 x 12 icon is sampled, so a frame around the swatch would not
        // matter.
        const QImage swatch = Form1->ColorBox1->itemIcon(i).pixmap(16, 12).toImage();
        EXPECT_EQ(swatch.pixelColor(8, 6), expected[i].second) << i;
    }
}

TEST_F(Startup, TabOrderAndFocus) {
    // Before activation the window already remembers which control gets the focus;
    // QApplication::focusWidget() names it only once the window is active.
    EXPECT_EQ(Form1->focusWidget(), Form1->ColorBox1);
    activate(Form1);
    EXPECT_EQ(QApplication::focusWidget(), Form1->ColorBox1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* third = QApplication::focusWidget();
    // A combo box may hand the focus to a child such as its line edit, so either counts as the
    // third stop.
    EXPECT_TRUE(third == Form1->Combo_scanner || Form1->Combo_scanner->isAncestorOf(third));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Three stops make the whole round, and the next Tab returns to the first.
    EXPECT_EQ(QApplication::focusWidget(), Form1->ColorBox1);
}

TEST_F(Startup, MenuCommandsAndTheirShortcuts) {
    const QList<QAction*> menus = Form1->menuBar()->actions();
    ASSERT_EQ(menus.size(), 5);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "&Edit");
    EXPECT_EQ(menus[2]->text(), "&Image");
    EXPECT_EQ(menus[3]->text(), "&Measurement");
    EXPECT_EQ(menus[4]->text(), "&Window");
    // Each entry is an action with its caption and its first shortcut in portable text. An empty
    // string makes an empty key sequence, which stands for a command without a shortcut.
    const std::vector<std::tuple<QAction*, const char*, const char*>> items = {
        {Form1->LoadPicture1, "Load Picture", "Ctrl+O"},
        {Form1->SavePicture1, "Save Picture", "Ctrl+Shift+S"},
        {Form1->SaveMeasurement1, "Save Measurement", "Ctrl+S"},
        {Form1->FromClipboard1, "Load from Clipboard", "Ctrl+Shift+V"},
        {Form1->SaveChart, "Save Chart\u2026", ""},
        {Form1->ExportObjects, "Export Objects\u2026", ""},
        {Form1->ExportEcoTaxa, "Export for EcoTaxa\u2026", ""},
        {Form1->UndoClick, "Undo Click", "Ctrl+Z"},
        {Form1->RedoClick, "Redo Click", "Ctrl+Shift+Z"},
        {Form1->CopyStatistics, "Copy Statistics", "Ctrl+Shift+C"},
        {Form1->FullSize1, "Full Size", "Ctrl+F"},
        {Form1->ZoomIn1, "Zoom In", "Ctrl++"},
        {Form1->ZoomOut1, "Zoom Out", "Ctrl+-"},
        {Form1->ActualSize1, "Actual Size", "Ctrl+0"},
        {Form1->Fit1, "Fit in Window", "Ctrl+9"},
        {Form1->SingleMeasurement1, "Single Measurement", "Ctrl+1"},
        {Form1->Series1, "Series Measurement", "Ctrl+2"},
        {Form1->Standard1, "Standard", "Ctrl+3"},
        {Form1->Counting1, "Counting", "Ctrl+4"},
        {Form1->AutoLength1, "Auto Length", "Ctrl+5"},
        {Form1->modeAction(Mode::MeasureAll), "Measure All", "Ctrl+6"},
        {Form1->modeAction(Mode::SegmentedLine), "Segmented Line", "Ctrl+8"},
        {Form1->CalibrateFromRuler1, "Calibrate from Ruler", "Ctrl+7"},
        {Form1->CalibrateFromResolution1, "Calibrate from Resolution", ""}};
    for (const auto& [action, caption, keys] : items) {
        EXPECT_EQ(action->text(), caption);
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(keys))) << caption;
        // With the application-wide context a shortcut works from the image and data windows too,
        // not just from the one that owns the menu.
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut) << caption;
    }
    // shortcut() in the loop gives the first key sequence alone, so commands with a second one are
    // compared as whole lists, where the order counts.
    EXPECT_EQ(Form1->RedoClick->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                   QKeySequence(QStringLiteral("Ctrl+Y"))}));
    EXPECT_EQ(Form1->Datei1->actions().size(), 7);
    EXPECT_EQ(Form1->EditMenu->actions().size(), 3);
    // Full Size, a separator, the zoom shown and the four zoom commands.
    EXPECT_EQ(Form1->Image1->actions().size(), 7);
    EXPECT_EQ(Form1->Image1->actions()[0], Form1->FullSize1);
    EXPECT_EQ(Form1->ZoomShown1->text(), "Zoom 100 %");
    // This entry displays the current zoom and cannot be chosen.
    EXPECT_FALSE(Form1->ZoomShown1->isEnabled());
    // The second sequence lets the plus key zoom in without Shift on keyboards where it shares a
    // key with the equals sign.
    EXPECT_EQ(Form1->ZoomIn1->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl++")),
                                   QKeySequence(QStringLiteral("Ctrl+="))}));
    // The seven modes, a separator, the two calibrations.
    ASSERT_EQ(Form1->Measurement1->actions().size(), 10);
    EXPECT_TRUE(Form1->Measurement1->actions()[7]->isSeparator());
    EXPECT_EQ(Form1->Measurement1->actions()[8], Form1->CalibrateFromRuler1);
    EXPECT_EQ(Form1->Measurement1->actions()[9], Form1->CalibrateFromResolution1);
    EXPECT_EQ(Form1->WindowMenu->actions().size(), 2);
    EXPECT_EQ(Form1->WindowImage->text(), "&Image");
    EXPECT_EQ(Form1->WindowData->text(), "&Data");
    // Nothing to take back yet.
    EXPECT_FALSE(Form1->UndoClick->isEnabled());
    EXPECT_FALSE(Form1->RedoClick->isEnabled());
}

TEST_F(Startup, TheWindowMenuBringsAClosedWindowBack) {
    // Each window is paired with the menu command that must bring it back, and both go through the
    // same steps.
    for (const auto& [window, command] :
         {std::pair<QWidget*, QAction*>{Form2, Form1->WindowImage}, {Form3, Form1->WindowData}}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        ASSERT_TRUE(window->close());
        ASSERT_FALSE(window->isVisible());
        // The main window is made active first, so that the window becoming active afterwards is
        // the work of the command.
        activate(Form1);
        command->trigger();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        // Closing it again still only hides it, and the program goes on.
        EXPECT_TRUE(window->close());
        EXPECT_TRUE(Form1->isVisible());
    }
}

// Minimized by the user, the window comes back as it was before, not only raised in its icon.
// (The offscreen platform keeps the state Qt is told; tests/e2e shows it under a window manager.)
TEST_F(Startup, TheWindowMenuBringsAMinimizedWindowBack) {
    for (const auto& [window, command] :
         {std::pair<QWidget*, QAction*>{Form2, Form1->WindowImage}, {Form3, Form1->WindowData}}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        window->showMinimized();
        settle();
        ASSERT_TRUE(window->isMinimized());
        activate(Form1);
        command->trigger();
        settle();
        // The widget and its native window each keep a state of their own, so both are asked
        // whether the minimizing is undone.
        EXPECT_FALSE(window->isMinimized());
        EXPECT_FALSE(window->windowHandle()->windowStates() & Qt::WindowMinimized);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
}

TEST_F(Startup, ClosingTheImageOrDataWindowOnlyHidesIt) {
    EXPECT_TRUE(Form2->close());
    EXPECT_TRUE(Form3->close());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_TRUE(Form1->isVisible());
    // Still usable while hidden.
    click(10, 10);
    // The click is handled and counted although the image window is not on the screen.
    EXPECT_EQ(theMeasurement().anzahl_klicks, 1);
}

}  // namespace

// A window that goes first, as in any order of teardown, is told nothing more: what the
// measurement does next reaches only listeners that still exist.
TEST_F(Startup, AWindowGoneFirstHearsNothingMoreFromTheMeasurement) {
    // The picture gives the presses below something to measure on, and the 20-pixel object
    // recorded by the series is number 1.
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(200, 100)));
    Form1->Seriesmeasurment();
    series({20});
    // Destroyed while the measurement is still in use: if it kept a callback into this window, the
    // next recorded object would call into freed memory.
    delete Form1;
    // Cleared so that later code that checks the pointer does not take it for a living window.
    Form1 = nullptr;
    // The two presses are handed straight to the image window's handler. They lie on one row, so
    // the length is 35 - 5 = 30.
    Form2->Image1MouseDown(5, 50);
    Form2->Image1MouseDown(35, 50);
    settle();
    EXPECT_EQ(theMeasurement().number, 2);
    // The data window still listens: the second object is in row 2, below the header and the first
    // object, with its length in column 2.
    EXPECT_EQ(Form3->tableCell(2, 2), QStringLiteral("30"));
}
