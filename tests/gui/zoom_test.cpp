// Zoom and pan in the image window: where a press lands at each zoom, what is drawn there, the
// point under the mouse kept by zooming and by Full Size, moving the picture without clicking,
// and that zoom changes no pixel of any picture.

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <map>
#include <string>
#include <vector>

#include "bitmap/reduction.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/noise_picture.h"

namespace {

// The pixel the x and y read-outs show.
QPoint readOut() {
    return {Form3->Label1->text().mid(3).toInt(), Form3->Label2->text().mid(3).toInt()};
}

bool dark(const QImage& image, QPoint p) {
    return qGray(image.pixel(p)) < 40;
}

class Zoomed : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Form1->Counting1Click();
    }
    static void setZoom(int step) {
        Form2->Image1->setZoom(Zoom::fromStep(step));
        settle();
    }
    static int step() { return Form2->Image1->zoom().step(); }
    // What the control paints over `rect` of itself.
    static QImage rendered(const QRect& rect) {
        return Form2->Image1->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QWidget* viewport() { return Form2->ScrollBox->viewport(); }
    // The pixel of the displayed picture (or of the area beyond it) under a viewport point.
    static QPoint pixelUnder(QPoint at) {
        return Form2->Image1->pictureAt(Form2->Image1->mapFrom(viewport(), at));
    }
    static QPoint scroll() {
        return {Form2->ScrollBox->horizontalScrollBar()->value(),
                Form2->ScrollBox->verticalScrollBar()->value()};
    }
    static void scrollTo(QPoint to) {
        Form2->ScrollBox->horizontalScrollBar()->setValue(to.x());
        Form2->ScrollBox->verticalScrollBar()->setValue(to.y());
        settle();
    }
    // The mouse to a point of the viewport, or of the screen.
    static void pointAt(QPoint at) {
        QCursor::setPos(viewport()->mapToGlobal(at));
        settle();
    }
    static void pointOutside() {
        QCursor::setPos(Form1->mapToGlobal(QPoint(400, 20)));  // the main window's controls
        settle();
    }
    // A mouse event on the image control at `local`, its global position given apart: while the
    // picture moves under the mouse, the control's own coordinates move too.
    static void mouse(QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Form2->Image1, &event);
    }
    static void wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(at), QPointF(viewport()->mapToGlobal(at)), QPoint(), angle,
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
        settle();
    }
};

// --- Where a press lands ---------------------------------------------------------------------

struct PressCase {
    const char* name;
    int step;
    QPoint screen;
    QPoint pixel;
};

class ZoomPress : public Zoomed, public ::testing::WithParamInterface<PressCase> {};

// On a 400 x 300 picture: zoomed in by z a press at p hits floor(p / z); zoomed out by s it hits
// p * s. The last screen pixel of the picture hits its last pixel zoomed in, and the last pixel
// of the last block zoomed out.
TEST_P(ZoomPress, RunsClickProcessingAtThePixelDrawnUnderIt) {
    const PressCase& c = GetParam();
    Form2->showPicture(whitePicture(400, 300));
    setZoom(c.step);
    click(c.screen.x(), c.screen.y());
    EXPECT_EQ(readOut(), c.pixel);
    EXPECT_EQ(QPoint(theMeasurement().mousex, theMeasurement().mousey), c.pixel);
    // Its cross-hair is drawn around that pixel of the picture, which itself stays white.
    const QImage& p = shown();
    const QPoint arm = c.pixel + QPoint(c.pixel.x() >= 1 ? -1 : 1, 0);
    EXPECT_TRUE(dark(p, arm));
    EXPECT_EQ(p.pixelColor(c.pixel), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ZoomPress,
    ::testing::Values(PressCase{"ActualSize", 0, {37, 21}, {37, 21}},
                      PressCase{"ActualSizeLastPixel", 0, {399, 299}, {399, 299}},
                      PressCase{"Twice", 1, {37, 21}, {18, 10}},
                      PressCase{"TwiceLastPixel", 1, {799, 599}, {399, 299}},
                      PressCase{"FourTimes", 2, {37, 21}, {9, 5}},
                      PressCase{"FourTimesLastPixel", 2, {1599, 1199}, {399, 299}},
                      PressCase{"EightTimesLastOfThePixelBefore", 3, {1607, 1207}, {200, 150}},
                      PressCase{"EightTimesFirstOfThePixel", 3, {1608, 1208}, {201, 151}},
                      PressCase{"ThirtyTwoTimesLastPixel", 5, {12799, 9599}, {399, 299}},
                      PressCase{"Half", -1, {37, 21}, {74, 42}},
                      PressCase{"HalfLastScreenPixel", -1, {199, 149}, {398, 298}},
                      PressCase{"Quarter", -2, {37, 21}, {148, 84}},
                      PressCase{"QuarterLastScreenPixel", -2, {99, 74}, {396, 296}},
                      PressCase{"ThirtySecondLastScreenPixel", -5, {12, 9}, {384, 288}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Zoomed, TheControlIsTheAreaTimesTheZoom) {
    Form2->showPicture(whitePicture(401, 301));
    ASSERT_TRUE(Form2->Image1->autoSize());
    const std::vector<std::pair<int, QSize>> sizes = {{-5, {13, 10}},   {-2, {101, 76}},
                                                      {-1, {201, 151}}, {0, {401, 301}},
                                                      {1, {802, 602}},  {5, {12832, 9632}}};
    for (const auto& [level, size] : sizes) {
        setZoom(level);
        EXPECT_EQ(Form2->Image1->size(), size) << level;
        EXPECT_EQ(Form2->Image1->areaSize(), QSize(401, 301)) << level;
    }
}

// Beyond the picture the area is zoomed alike, and a press there is processed as at 100 %.
TEST_F(Zoomed, BeyondThePictureAPressHitsThePixelOfTheAreaUnderIt) {
    Form2->Image1->setAutoSize(false);
    Form2->Image1->setAreaSize(QSize(600, 400));
    Form2->showPicture(whitePicture(400, 300));
    setZoom(1);
    EXPECT_EQ(Form2->Image1->size(), QSize(1200, 800));
    click(1000, 700);
    EXPECT_EQ(readOut(), QPoint(500, 350));
    setZoom(-1);
    EXPECT_EQ(Form2->Image1->size(), QSize(300, 200));
    click(250, 190);
    EXPECT_EQ(readOut(), QPoint(500, 380));
    EXPECT_EQ(theMeasurement().anzahl_klicks, 2);
}

// --- What is drawn -------------------------------------------------------------------------

// Beyond the picture the window shows the view's background, at every zoom and also in the part
// of the area that lies outside the window: the control paints it there itself, in place of the
// view painting under it.
TEST_F(Zoomed, BeyondThePictureTheViewsBackgroundShows) {
    Form2->Image1->setAutoSize(false);
    Form2->Image1->setAreaSize(QSize(3000, 2000));
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    Form2->showPicture(picture);
    const QColor background = viewport()->palette().color(viewport()->backgroundRole());
    ASSERT_NE(background, QColor(10, 200, 30));
    for (const int level : {-2, 0, 1}) {
        SCOPED_TRACE(level);
        setZoom(level);
        scrollTo(QPoint(0, 0));
        const QImage shown = viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int edge = Form2->Image1->zoom().screenLength(400);  // the picture's right edge
        const int bottom = Form2->Image1->zoom().screenLength(300);
        EXPECT_EQ(shown.pixelColor(edge - 1, bottom - 1), QColor(10, 200, 30));
        for (const QPoint p : {QPoint(edge, 0), QPoint(edge + 50, bottom / 2), QPoint(0, bottom),
                               QPoint(shown.width() - 1, shown.height() - 1)}) {
            if (p.x() < shown.width() && p.y() < shown.height()) {
                EXPECT_EQ(shown.pixelColor(p), background) << p.x() << "," << p.y();
            }
        }
    }
    // Scrolled to the area's far corner, where the picture is out of sight.
    setZoom(0);
    scrollTo(QPoint(3000, 2000));
    const QImage far = viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(far.pixelColor(far.width() / 2, far.height() / 2), background);
}

// The pixel a screen pixel must show: the one a press there hits; zoomed out, the first pixel of
// its block (row after row) that was drawn on, if one was. `original` is the picture as shown,
// `marked` as it is now.
QRgb expectedAt(const QImage& original, const QImage& marked, int step, int sx, int sy) {
    if (step >= 0)
        return marked.pixel(sx >> step, sy >> step) | 0xff000000u;
    const int s = 1 << -step;
    for (int y = sy * s; y < std::min(sy * s + s, marked.height()); ++y) {
        for (int x = sx * s; x < std::min(sx * s + s, marked.width()); ++x) {
            if (marked.pixel(x, y) != original.pixel(x, y))
                return marked.pixel(x, y) | 0xff000000u;
        }
    }
    return marked.pixel(sx * s, sy * s) | 0xff000000u;
}

// "" when every pixel of `shown` (painted over `rect` of the control) is what it must be.
std::string renderingDifference(const QImage& shown, const QRect& rect, const QImage& original,
                                const QImage& marked, int step) {
    for (int j = 0; j < rect.height(); ++j) {
        for (int i = 0; i < rect.width(); ++i) {
            const int sx = rect.left() + i, sy = rect.top() + j;
            if (shown.pixel(i, j) != expectedAt(original, marked, step, sx, sy))
                return "screen (" + std::to_string(sx) + ", " + std::to_string(sy) + ")";
        }
    }
    return "";
}

class ZoomDrawing : public Zoomed, public ::testing::WithParamInterface<QImage::Format> {};

// Marks near a chunk boundary of the lazy copy (24-bit pixel 1365 lies across two), at the
// corner, in the middle; then every level drawn, from the lazy copy and from the completed one.
TEST_P(ZoomDrawing, EachScreenPixelShowsThePixelAPressThereHits) {
    const QImage original = noisePicture(1500, 120, GetParam());
    Form2->showPicture(original);
    for (const QPoint p : {QPoint(1365, 50), QPoint(2, 3), QPoint(700, 100)})
        click(p.x(), p.y());
    // Where to look at each level: all of it, or 300 x 250 screen pixels around the first mark.
    const auto region = [](int level) {
        if (level <= 1)
            return QRect(QPoint(0, 0), Form2->Image1->size());
        const int z = 1 << level;
        return QRect(z * 1365 - 150, z * 50 - 125, 300, 250);
    };
    std::vector<QImage> lazy;
    for (int level = Zoom::kMinStep; level <= Zoom::kMaxStep; ++level) {
        setZoom(level);
        lazy.push_back(rendered(region(level)));
    }
    const QImage marked = shown().convertToFormat(QImage::Format_RGB32);  // completes the copy
    for (int level = Zoom::kMinStep; level <= Zoom::kMaxStep; ++level) {
        SCOPED_TRACE(level);
        setZoom(level);
        const QRect rect = region(level);
        EXPECT_EQ(renderingDifference(lazy[std::size_t(level + 5)], rect, original, marked, level),
                  "");
        EXPECT_EQ(renderingDifference(rendered(rect), rect, original, marked, level), "");
    }
    // At 100 % the control shows the picture, pixel for pixel.
    setZoom(0);
    EXPECT_TRUE(rendered(QRect(0, 0, 1500, 120)) == marked);
}

INSTANTIATE_TEST_SUITE_P(Formats, ZoomDrawing,
                         ::testing::Values(QImage::Format_RGB888, QImage::Format_RGB32),
                         [](const auto& info) {
                             return info.param == QImage::Format_RGB888 ? "Rgb888" : "Rgb32";
                         });

// A line one pixel thick on a row that 1/8 does not sample, and a cross-hair smaller than a block
// of 1/32, stay in sight, also once the picture is saved; a line taken back goes.
TEST_F(Zoomed, ThinMarksStayVisibleZoomedOut) {
    Form2->showPicture(whitePicture(400, 300));
    Form1->SingleMeasurement1Click();
    Form1->Edit1->setText(QStringLiteral("1"));  // no cross-hairs
    click(3, 3);
    click(390, 3);  // the line colours (3, 3) to (389, 3)
    setZoom(-3);
    const auto lineShown = [] {
        const QImage row = rendered(QRect(0, 0, 50, 1));
        for (int x = 0; x <= 48; ++x) {
            if (!dark(row, QPoint(x, 0)))
                return false;
        }
        return !dark(row, QPoint(49, 0));
    };
    EXPECT_TRUE(lineShown());
    Form1->undoClick();
    EXPECT_FALSE(dark(rendered(QRect(0, 0, 50, 1)), QPoint(20, 0)));
    Form1->redoClick();
    EXPECT_TRUE(lineShown());
    dialogs.answer(path(QStringLiteral("saved.bmp")));
    Form1->Savepicture();
    EXPECT_TRUE(lineShown());

    Form1->Counting1Click();
    Form1->Edit1->setText(QStringLiteral("10"));
    setZoom(0);
    click(48, 48);  // arms from 39 to 57: all in the block of 32 to 63
    setZoom(-5);
    const QImage blocks = rendered(QRect(0, 0, 3, 3));
    EXPECT_TRUE(dark(blocks, QPoint(1, 1)));
    EXPECT_FALSE(dark(blocks, QPoint(2, 1)));
    EXPECT_FALSE(dark(blocks, QPoint(1, 2)));
}

// Marks made while zoomed out show the moment they are made, also between sampled pixels.
TEST_F(Zoomed, ALineDrawnZoomedOutShowsAtOnce) {
    Form2->showPicture(whitePicture(400, 300));
    Form1->SingleMeasurement1Click();
    Form1->Edit1->setText(QStringLiteral("1"));
    setZoom(-3);
    click(10, 20);  // (80, 160)
    click(40, 25);  // (320, 200): a shallow line, mostly between the rows 1/8 samples
    EXPECT_EQ(readOut(), QPoint(320, 200));
    const QImage shownNow = rendered(QRect(0, 0, 50, 38));
    for (int sx = 10; sx < 40; ++sx) {
        bool found = false;
        for (int sy = 20; sy <= 25; ++sy)
            found = found || dark(shownNow, QPoint(sx, sy));
        EXPECT_TRUE(found) << sx;
    }
}

// A click at 400 % asks for the screen pixels of what it drew, not for the picture.
TEST_F(Zoomed, APressRepaintsOnlyTheScreenPixelsOfWhatItDrew) {
    PaintProbe probe;
    Form2->showPicture(whitePicture(600, 600));
    setZoom(2);
    scrollTo(QPoint(900, 900));  // the click's place in sight
    Form2->Image1->installEventFilter(&probe);
    click(1202, 1201);  // pixel (300, 300): arms from 291 to 309
    settle();
    ASSERT_EQ(readOut(), QPoint(300, 300));
    ASSERT_FALSE(probe.rects.empty());
    QRegion painted;
    for (const QRect& r : probe.rects) {
        EXPECT_TRUE(QRect(4 * 290, 4 * 290, 4 * 21, 4 * 21).contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        painted += r;
    }
    // Every screen pixel of the arms, each pixel 4 x 4 of them.
    for (const QRect arm : {QRect(4 * 291, 4 * 300, 4 * 19, 4), QRect(4 * 300, 4 * 291, 4, 4 * 19)})
        EXPECT_EQ(painted.intersected(arm), QRegion(arm));
    // And shows it.
    EXPECT_TRUE(dark(rendered(QRect(4 * 295, 4 * 300, 4, 4)), QPoint(1, 1)));
}

// Zoomed out, a click is repainted at once: the screen pixels showing the blocks it drew in are
// asked for, and the window on screen shows its marks (read from what the window last painted,
// not from grab(), which paints afresh whatever it captures). Picture pixel (320, 320), its arms
// from 311 to 329, at 1/2, 1/4, 1/8 and 1/32: the screen pixels 320 / s and 311 / s to 329 / s.
class ZoomedOutRepaint : public Zoomed, public ::testing::WithParamInterface<int> {
protected:
    // The screen pixels of the control within `rects` that the window on the screen does not
    // show dark (or light), "" when none.
    static std::string onScreenOtherThan(bool dark, const std::vector<QRect>& rects) {
        const QPoint origin = Form2->Image1->mapTo(Form2, QPoint(0, 0));
        const QImage screen = Form2->screen()
                                  ->grabWindow(Form2->winId())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        if (screen.isNull())
            return "no picture of the screen";
        std::string other;
        for (const QRect& r : rects) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    if (::dark(screen, origin + QPoint(x, y)) != dark)
                        other += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
        return other;
    }
};

TEST_P(ZoomedOutRepaint, APressIsOnScreenAtOnce) {
    const int level = GetParam();
    const int s = 1 << -level;
    Form2->showPicture(whitePicture(600, 600));
    setZoom(level);
    ASSERT_EQ(scroll(), QPoint(0, 0));
    PaintProbe probe;
    Form2->Image1->installEventFilter(&probe);
    click(320 / s, 320 / s);
    settle();
    ASSERT_EQ(readOut(), QPoint(320, 320));
    const int centre = 320 / s;
    const QRect across(311 / s, centre, 329 / s - 311 / s + 1, 1);
    const QRect down(centre, 311 / s, 1, 329 / s - 311 / s + 1);
    // Asked for: every screen pixel of the arms, and nothing beyond the blocks around them.
    QRegion painted;
    for (const QRect& r : probe.rects) {
        EXPECT_TRUE(QRect(QPoint(310 / s, 310 / s), QPoint(330 / s, 330 / s)).contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        painted += r;
    }
    for (const QRect& arm : {across, down})
        EXPECT_EQ(painted.intersected(arm), QRegion(arm));
    // Shown: the window as it is on the screen; and gone again at once when taken back.
    EXPECT_EQ(onScreenOtherThan(true, {across, down}), "");
    EXPECT_EQ(onScreenOtherThan(false, {QRect(centre + 2, centre + 2, 1, 1)}), "");
    Form1->undoClick();
    settle();
    EXPECT_EQ(onScreenOtherThan(false, {across, down}), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, ZoomedOutRepaint, ::testing::Values(-1, -2, -3, -5),
                         [](const auto& info) { return "Step" + std::to_string(-info.param); });

// --- The point under the mouse -------------------------------------------------------------

class ZoomAnchor : public Zoomed {
protected:
    void SetUp() override {
        Zoomed::SetUp();
        Form2->showPicture(whitePicture(4000, 3000));
        settle();
        scrollTo(QPoint(2001 - 300, 1501 - 200));
        ASSERT_EQ(pixelUnder(kAt), QPoint(2001, 1501));
    }
    static constexpr QPoint kAt{300, 200};
};

TEST_F(ZoomAnchor, EachStepKeepsThePixelUnderThePointOrZoomedOutItsBlock) {
    for (int level = 1; level <= 5; ++level) {
        Form2->ScrollBox->zoomTo(Zoom::fromStep(level), kAt);
        EXPECT_EQ(pixelUnder(kAt), QPoint(2001, 1501)) << level;
    }
    for (int level = 4; level >= 0; --level) {
        Form2->ScrollBox->zoomTo(Zoom::fromStep(level), kAt);
        EXPECT_EQ(pixelUnder(kAt), QPoint(2001, 1501)) << level;
    }
    // At 1/2 the block of 2000 and 2001 lies under it, drawn and hit as 2000.
    Form2->ScrollBox->zoomTo(Zoom::fromStep(-1), kAt);
    EXPECT_EQ(pixelUnder(kAt), QPoint(2000, 1500));
    Form2->ScrollBox->zoomTo(Zoom(), kAt);
    EXPECT_EQ(pixelUnder(kAt), QPoint(2000, 1500));
}

TEST_F(ZoomAnchor, TheCommandsKeepThePointUnderTheMouseOverThePicture) {
    pointAt(kAt);
    Form1->zoomIn();
    Form1->zoomIn();
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(pixelUnder(kAt), QPoint(2001, 1501));
    Form1->zoomOut();
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(pixelUnder(kAt), QPoint(2001, 1501));
    Form1->zoomActualSize();
    EXPECT_TRUE(Form2->Image1->zoom().isActualSize());
    EXPECT_EQ(pixelUnder(kAt), QPoint(2001, 1501));
}

TEST_F(ZoomAnchor, WithTheMouseElsewhereTheMiddleOfTheWindowStays) {
    const QPoint middle = viewport()->rect().center();
    const QPoint before = pixelUnder(middle);
    pointOutside();
    Form1->zoomIn();
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(pixelUnder(middle), before);
    Form1->zoomIn();
    Form1->zoomActualSize();
    EXPECT_EQ(pixelUnder(middle), before);
}

TEST_F(ZoomAnchor, CtrlWheelZoomsAtTheMouseOneStepANotch) {
    wheel(kAt, QPoint(0, 120), Qt::ControlModifier);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(pixelUnder(kAt), QPoint(2001, 1501));
    // Half notches add up.
    wheel(kAt, QPoint(0, 60), Qt::ControlModifier);
    EXPECT_EQ(step(), 1);
    wheel(kAt, QPoint(0, 60), Qt::ControlModifier);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(pixelUnder(kAt), QPoint(2001, 1501));
    wheel(kAt, QPoint(0, -240), Qt::ControlModifier);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pixelUnder(kAt), QPoint(2001, 1501));
    // Beyond the ends nothing more happens.
    for (int i = 0; i < 8; ++i)
        wheel(kAt, QPoint(0, 120), Qt::ControlModifier);
    EXPECT_EQ(step(), 5);
}

TEST_F(Zoomed, CtrlWheelOverTheBackgroundKeepsTheMiddle) {
    Form2->Image1->setAutoSize(false);
    Form2->Image1->setAreaSize(QSize(4000, 3000));
    Form2->showPicture(whitePicture(200, 200));
    settle();
    scrollTo(QPoint(1000, 800));
    const QPoint middle = viewport()->rect().center();
    const QPoint before = pixelUnder(middle);
    wheel(QPoint(300, 200), QPoint(0, 120), Qt::ControlModifier);  // over the area, not the picture
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(pixelUnder(middle), before);
}

TEST_F(Zoomed, TheMenuShowsTheZoom) {
    Form2->showPicture(whitePicture(400, 300));
    for (const auto& [level, caption] :
         {std::pair{2, "Zoom 400 %"}, std::pair{-3, "Zoom 12.5 %"}, std::pair{0, "Zoom 100 %"}}) {
        setZoom(level);
        Form1->Image1->popup(QPoint(0, 0));
        EXPECT_EQ(Form1->ZoomShown1->text(), caption);
        Form1->Image1->hide();
        settle();
    }
}

// Zoomed in on the reduced view, the pixels seen are the reduced copy's, enlarged: the line under
// the picture says so and how to see the scan's own, until Full Size shows them.
TEST_F(Zoomed, TheLineSaysWhenTheReducedViewIsEnlarged) {
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(3000, 2000)));
    Form1->AutoLength1Click();  // the longest mode text beside the longest zoom text
    const QSize window = Form2->size();
    const QString note = QStringLiteral(", reduced view: Full Size shows the scan's pixels");
    for (const auto& [level, text] :
         {std::pair{0, QStringLiteral("Zoom 100 %")}, std::pair{-1, QStringLiteral("Zoom 50 %")},
          std::pair{1, QStringLiteral("Zoom 200 %") + note},
          std::pair{3, QStringLiteral("Zoom 800 %") + note}}) {
        setZoom(level);
        EXPECT_EQ(Form2->ZoomReadout->text(), text);
        EXPECT_EQ(Form1->ZoomShown1->text(), text) << "the menu's zoom line says the same";
        EXPECT_EQ(Form2->size(), window) << "no text widens the window";
    }
    Form1->Scale();
    setZoom(3);
    EXPECT_EQ(Form2->ZoomReadout->text(), QStringLiteral("Zoom 800 %"));
    // A picture that needs no reduction is its own full-size picture.
    Form2->showPicture(whitePicture(400, 300));
    setZoom(2);
    EXPECT_EQ(Form2->ZoomReadout->text(), QStringLiteral("Zoom 400 %"));
}

TEST_F(Zoomed, NoTwoCommandsShareAShortcut) {
    std::map<QString, QString> taken;
    for (QAction* menu : Form1->menuBar()->actions()) {
        for (QAction* command : menu->menu()->actions()) {
            for (const QKeySequence& keys : command->shortcuts()) {
                const QString name = keys.toString();
                EXPECT_TRUE(taken.emplace(name, command->text()).second)
                    << name.toStdString() << ": " << taken[name].toStdString() << " and "
                    << command->text().toStdString();
            }
        }
    }
    for (const char* keys : {"Ctrl++", "Ctrl+=", "Ctrl+-", "Ctrl+0", "Ctrl+9"})
        EXPECT_EQ(taken.count(QString::fromLatin1(keys)), 1u) << keys;
}

// --- Fit and 100 % -----------------------------------------------------------------------

TEST_F(Zoomed, FitPicksTheLargestZoomAtWhichThePictureFits) {
    // The image window's viewport: 1000 wide, and the window's 700 high less the line below the
    // picture that says what is in force.
    const QSize viewport = Form2->ScrollBox->maximumViewportSize();
    ASSERT_EQ(viewport.width(), 1000);
    ASSERT_EQ(viewport.height(), 700 - (Form2->height() - Form2->ScrollBox->height()));
    ASSERT_GT(viewport.height(), 650);
    Form2->showPicture(whitePicture(300, 200));
    Form1->zoomFit();
    EXPECT_EQ(step(), 1);  // 600 x 400; 1200 x 800 would not fit
    Form2->showPicture(whitePicture(2000, 1300));
    scrollTo(QPoint(500, 300));
    Form1->zoomFit();
    EXPECT_EQ(step(), -1);  // 1000 x 650
    EXPECT_EQ(scroll(), QPoint(0, 0));
    Form2->showPicture(whitePicture(viewport.width(), viewport.height()));
    Form1->zoomFit();
    EXPECT_EQ(step(), 0);
    Form2->showPicture(whitePicture(viewport.width(), viewport.height() + 1));
    Form1->zoomFit();
    EXPECT_EQ(step(), -1);
    // The reduced view after a load: the area has the full-size picture's size, 2000 x 1300, and
    // its scroll bars take their room; at 1/2 it needs none.
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(2000, 1300)));
    ASSERT_EQ(Form2->Image1->areaSize(), QSize(2000, 1300));
    Form1->zoomFit();
    EXPECT_EQ(step(), -1);
    // Of a picture too large for any level, the smallest.
    Form2->showPicture(whitePicture(40000, 10));
    Form1->zoomFit();
    EXPECT_EQ(step(), -5);
}

TEST_F(Zoomed, EveryPictureShownIsShownAt100Percent) {
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(2000, 1300)));
    setZoom(2);
    ASSERT_EQ(Form2->Image1->size(), QSize(8000, 5200));
    Form1->Scale();
    EXPECT_TRUE(Form2->Image1->zoom().isActualSize());
    EXPECT_EQ(Form2->Image1->size(), QSize(2000, 1300));
    setZoom(-2);
    Form1->Scale();
    EXPECT_TRUE(Form2->Image1->zoom().isActualSize());
    EXPECT_EQ(Form2->Image1->size(), QSize(1000, 650));
    setZoom(3);
    Form1->SingleMeasurement1Click();
    EXPECT_TRUE(Form2->Image1->zoom().isActualSize());
    setZoom(1);
    loadPicture(writeFile(QStringLiteral("other.jpg"), gradientJpeg(300, 200)));
    EXPECT_TRUE(Form2->Image1->zoom().isActualSize());
    EXPECT_EQ(Form2->Image1->size(), QSize(300, 200));
}

// Zooming, clicking zoomed and saving: the marks are those of the pixel hit, on the picture at its
// own size; no other picture changes.
TEST_F(Zoomed, ZoomChangesNoPixelOfAnyPicture) {
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(2000, 1300)));
    Form1->Scale();
    Form1->Counting1Click();
    const QImage bitmap = Form1->Bitmap.copy();
    for (int level = Zoom::kMinStep; level <= Zoom::kMaxStep; ++level) {
        setZoom(level);
        rendered(QRect(0, 0, 400, 300));
    }
    EXPECT_TRUE(shown() == bitmap);
    setZoom(2);
    click(4 * 500 + 3, 4 * 400);  // pixel (500, 400)
    ASSERT_EQ(readOut(), QPoint(500, 400));
    QImage expected = bitmap.copy();
    for (int d = 1; d <= 9; ++d) {
        for (const QPoint p : {QPoint(500 - d, 400), QPoint(500 + d, 400), QPoint(500, 400 - d),
                               QPoint(500, 400 + d)})
            expected.setPixel(p, qRgb(0, 0, 0));
    }
    EXPECT_TRUE(Form1->Bitmap == bitmap);
    const QString file = path(QStringLiteral("zoomed.bmp"));
    dialogs.answer(file);
    Form1->Savepicture();
    const QImage saved(file);
    EXPECT_EQ(saved.size(), QSize(2000, 1300));
    // The stamp aside, the saved picture is the picture with that cross-hair.
    EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB888).copy(0, 40, 2000, 1260) ==
                expected.copy(0, 40, 2000, 1260));
    EXPECT_TRUE(step() == 2);
}

// --- Moving the picture --------------------------------------------------------------------

class Panning : public Zoomed {
protected:
    void SetUp() override {
        Zoomed::SetUp();
        Form2->showPicture(whitePicture(2000, 1300));
        settle();
        scrollTo(QPoint(300, 200));
        start_ = Form2->Image1->mapToGlobal(QPoint(800, 600));
    }
    // A drag on the control from (800, 600) by `by`, in two moves.
    void drag(Qt::MouseButton button, QPoint by) {
        mouse(QEvent::MouseButtonPress, local(start_), start_, button, button);
        for (const QPoint to : {start_ + by / 2, start_ + by})
            mouse(QEvent::MouseMove, local(to), to, Qt::NoButton, button);
        mouse(QEvent::MouseButtonRelease, local(start_ + by), start_ + by, button, Qt::NoButton);
        settle();
    }
    static QPoint local(QPoint global) { return Form2->Image1->mapFromGlobal(global); }
    QPoint start_;
};

TEST_F(Panning, TheMiddleButtonMovesThePictureWithoutAClick) {
    drag(Qt::MiddleButton, QPoint(-40, -30));
    EXPECT_EQ(scroll(), QPoint(340, 230));
    EXPECT_EQ(theMeasurement().anzahl_klicks, 0);
    EXPECT_TRUE(shown() == whitePicture(2000, 1300));
    // A middle press that is not dragged is a click as ever.
    click(500, 400, Qt::MiddleButton);
    EXPECT_EQ(theMeasurement().anzahl_klicks, 1);
    EXPECT_EQ(readOut(), QPoint(500, 400));
}

TEST_F(Panning, SpaceHeldMakesTheLeftButtonMoveThePicture) {
    activate(Form2);
    QTest::keyPress(Form2->ScrollBox, Qt::Key_Space);
    EXPECT_EQ(Form2->Image1->cursor().shape(), Qt::OpenHandCursor);
    drag(Qt::LeftButton, QPoint(25, 10));
    EXPECT_EQ(scroll(), QPoint(275, 190));
    EXPECT_EQ(theMeasurement().anzahl_klicks, 0);
    QTest::keyRelease(Form2->ScrollBox, Qt::Key_Space);
    EXPECT_EQ(Form2->Image1->cursor().shape(), Qt::ArrowCursor);
    click(500, 400);
    EXPECT_EQ(theMeasurement().anzahl_klicks, 1);
    EXPECT_EQ(scroll(), QPoint(275, 190));
}

TEST_F(Panning, TheWheelScrollsDownAndWithShiftAcross) {
    wheel(QPoint(300, 300), QPoint(0, -120), Qt::NoModifier);
    const QPoint down = scroll();
    EXPECT_EQ(down.x(), 300);
    EXPECT_GT(down.y(), 200);
    wheel(QPoint(300, 300), QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_GT(scroll().x(), 300);
    EXPECT_EQ(scroll().y(), down.y());
    wheel(QPoint(300, 300), QPoint(0, 120), Qt::ShiftModifier);
    EXPECT_EQ(scroll(), down);
    EXPECT_TRUE(Form2->Image1->zoom().isActualSize());
}

// --- Full Size at the point looked at ------------------------------------------------------

// A 3000 x 2000 scan, reduced to 974 x 649, in an image window smaller than both views.
class FullSizePoint : public Zoomed {
protected:
    void SetUp() override {
        Zoomed::SetUp();
        loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(3000, 2000)));
        ASSERT_EQ(shown().size(), QSize(974, 649));
        Form2->resize(600, 400);
        settle();
    }
};

TEST_F(FullSizePoint, KeepsThePointOfTheScanUnderTheMouseBothWays) {
    pointAt(QPoint(300, 200));
    ASSERT_EQ(pixelUnder(QPoint(300, 200)), QPoint(300, 200));
    Form1->Scale();
    // Reduced pixel (300, 200) was taken from (300 * 3000 / 974, 200 * 2000 / 649).
    EXPECT_EQ(pixelUnder(QPoint(300, 200)), QPoint(924, 616));
    EXPECT_EQ(scroll(), QPoint(624, 416));
    // Elsewhere in the full-size view, and back: (724, 466) lies under reduced (235, 151).
    pointAt(QPoint(100, 50));
    ASSERT_EQ(pixelUnder(QPoint(100, 50)), QPoint(724, 466));
    Form1->Scale();
    EXPECT_EQ(pixelUnder(QPoint(100, 50)), QPoint(235, 151));
    EXPECT_EQ(scroll(), QPoint(135, 101));
}

TEST_F(FullSizePoint, KeepsItFromAZoomedView) {
    Form1->Scale();
    scrollTo(QPoint(1000, 800));
    pointAt(QPoint(200, 100));
    Form1->zoomOut();  // 1/2: the block of (1200, 900) stays under the mouse
    ASSERT_EQ(pixelUnder(QPoint(200, 100)), QPoint(1200, 900));
    Form1->Scale();
    // (1200, 900) lies under reduced (389, 292); the view is at 100 % again.
    EXPECT_TRUE(Form2->Image1->zoom().isActualSize());
    EXPECT_EQ(pixelUnder(QPoint(200, 100)), QPoint(389, 292));
}

TEST_F(FullSizePoint, WithTheMouseElsewhereScrollsAsEver) {
    // Over the area beyond the picture: after a load the reduced view's area has the full-size
    // picture's size, 3000 x 2000, and the picture is 974 wide.
    scrollTo(QPoint(500, 80));
    pointAt(QPoint(500, 100));
    ASSERT_GT(pixelUnder(QPoint(500, 100)).x(), 974);
    const int viewportWidth = viewport()->width();
    Form1->Scale();
    // As ever, the control has the reduced picture's size for a moment on the way, and the scroll
    // bars keep what they can of where they were.
    EXPECT_EQ(scroll(), QPoint(std::min(500, 974 - viewportWidth), 80));
    // Over another window: back in the reduced view, as far to the right as it goes.
    scrollTo(QPoint(500, 80));
    pointOutside();
    Form1->Scale();
    EXPECT_EQ(scroll(), QPoint(974 - viewportWidth, 80));
}

// Single Measurement shows the full-size picture while the view state stays reduced: the point
// under the mouse is a pixel of the scan itself, and Full Size keeps it there.
TEST_F(FullSizePoint, AfterSingleMeasurementKeepsThePointOfTheFullSizeCopy) {
    Form1->SingleMeasurement1Click();
    ASSERT_EQ(shown().size(), QSize(3000, 2000));
    ASSERT_FALSE(Form2->fullSizeView());
    scrollTo(QPoint(1000, 800));
    pointAt(QPoint(200, 100));
    ASSERT_EQ(pixelUnder(QPoint(200, 100)), QPoint(1200, 900));
    Form1->Scale();
    ASSERT_TRUE(Form2->fullSizeView());
    EXPECT_EQ(pixelUnder(QPoint(200, 100)), QPoint(1200, 900));
    EXPECT_EQ(scroll(), QPoint(1000, 800));
}

TEST_F(FullSizePoint, ChosenInTheMenuItLooksAtTheMiddleOfNothing) {
    scrollTo(QPoint(120, 80));
    pointAt(QPoint(300, 200));  // over the picture, as a menu item can be
    activate(Form1);
    QMenu* menu = Form1->Image1;
    menu->popup(Form1->mapToGlobal(QPoint(0, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Form1->FullSize1).center());
    settle();
    ASSERT_TRUE(Form2->Image1->autoSize());  // Full Size was carried out
    EXPECT_EQ(scroll(), QPoint(120, 80));
}

}  // namespace
