// The image window's scroll bars are drawn a tile at a time, their groove kept: every pixel as the
// application's style draws it at once, in every state a scroll bar can be drawn in.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <string>

#include "image/tiled_style.h"
#include "tests/gui/app_fixture.h"

namespace {

// One state to draw a scroll bar in; drawn() sets both a real QScrollBar and a style option from
// it, so the two agree.
struct BarCase {
    // Becomes part of the test's name through the generator that ends the suite, so it must be
    // unique there and hold just letters, digits or underscores.
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    int maximum;  // the page step is the bar's length
    int value;
    QStyle::SubControls active;
    // Added to the state flags taken from the bar, for example State_Sunken together with the
    // arrow named in active.
    QStyle::State extra;
    bool enabled = true;
};

// A scroll bar's picture in `format`, drawn by `style` as QScrollBar::paintEvent asks for it.
QImage drawn(const QStyle* style, const BarCase& c, QImage::Format format) {
    QScrollBar bar(c.orientation);
    bar.setEnabled(c.enabled);
    bar.resize(c.size);
    bar.setRange(0, c.maximum);
    bar.setPageStep(c.orientation == Qt::Vertical ? c.size.height() : c.size.width());
    bar.setValue(c.value);
    QStyleOptionSlider option;
    // initFrom copies the enabled state, rectangle and palette from the bar, so the bar must be
    // enabled or disabled and sized before it. It also overwrites the state, so the flags for the
    // orientation and the case are added after it. It knows nothing of slider values, which are
    // filled in by hand.
    option.initFrom(&bar);
    option.orientation = c.orientation;
    if (c.orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.state |= c.extra;
    option.minimum = 0;
    option.maximum = c.maximum;
    option.sliderPosition = option.sliderValue = c.value;
    option.singleStep = 1;
    option.pageStep = bar.pageStep();
    option.subControls = QStyle::SC_All;
    option.activeSubControls = c.active;
    QImage image(c.size, format);
    image.fill(Qt::magenta);  // whatever the style leaves unpainted shows
    QPainter painter(&image);
    style->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
    return image;
}

// Compares alpha as well, row by row from the top, and describes the first differing pixel, or
// returns an empty string when there is none. It runs over a's size, so b must be at least as
// large.
std::string firstDifference(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return "(" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + QColor(a.pixel(x, y)).name(QColor::HexArgb).toStdString() +
                       " instead of " + QColor(b.pixel(x, y)).name(QColor::HexArgb).toStdString();
            }
        }
    }
    return "";
}

class TiledScrollBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(TiledScrollBar, IsDrawnAsTheStyleDrawsIt) {
    const BarCase& c = GetParam();
    QObject owner;
    const TiledStyle* tiled = new TiledStyle(&owner);
    // One style object draws the tiled pictures in both formats, so what it kept from the opaque
    // one is there when the premultiplied one is drawn and must not show in it.
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        const QImage expected = drawn(QApplication::style(), c, format);
        EXPECT_EQ(firstDifference(drawn(tiled, c, format), expected), "") << format;
        // Again from the groove kept.
        EXPECT_EQ(firstDifference(drawn(tiled, c, format), expected), "") << format;
    }
}

constexpr QStyle::SubControls kNone = QStyle::SC_None;

// With the page step equal to the bar's length, the slider's share of the groove is about length /
// (maximum + length): 650 / 14650 is 4 %, a short slider unless the style's least length makes it
// longer, while 650 / 850 is 76 %. The wide bars give 1000 / 10000, 10 %, and 1000 / 1300, 77 %.
INSTANTIATE_TEST_SUITE_P(
    States, TiledScrollBar,
    ::testing::Values(BarCase{"TallShortSlider", Qt::Vertical, {16, 650}, 14000, 7000, kNone, {}},
                      BarCase{"TallAtTheTop", Qt::Vertical, {16, 650}, 14000, 0, kNone, {}},
                      BarCase{"TallAtTheBottom", Qt::Vertical, {16, 650}, 14000, 14000, kNone, {}},
                      BarCase{"TallLongSlider", Qt::Vertical, {16, 650}, 200, 100, kNone, {}},
                      BarCase{"TallSliderHovered",
                              Qt::Vertical,
                              {16, 650},
                              300,
                              150,
                              QStyle::SC_ScrollBarSlider,
                              QStyle::State_MouseOver},
                      BarCase{"TallSliderPressed",
                              Qt::Vertical,
                              {16, 650},
                              300,
                              150,
                              QStyle::SC_ScrollBarSlider,
                              QStyle::State_Sunken},
                      BarCase{"TallArrowPressed",
                              Qt::Vertical,
                              {16, 650},
                              300,
                              150,
                              QStyle::SC_ScrollBarAddLine,
                              QStyle::State_Sunken},
                      BarCase{"WideShortSlider", Qt::Horizontal, {1000, 16}, 9000, 4500, kNone, {}},
                      BarCase{"WideLongSlider", Qt::Horizontal, {1000, 16}, 300, 0, kNone, {}},
                      BarCase{"WideArrowHovered",
                              Qt::Horizontal,
                              {1000, 16},
                              9000,
                              9000,
                              QStyle::SC_ScrollBarSubLine,
                              QStyle::State_MouseOver},
                      BarCase{"NotAWholeTile", Qt::Vertical, {16, 401}, 3000, 1234, kNone, {}},
                      BarCase{"SmallerThanATile", Qt::Vertical, {16, 90}, 300, 20, kNone, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiledScrollBars, FollowTheirStateAndPalette) {
    QObject owner;
    const TiledStyle* tiled = new TiledStyle(&owner);
    // The same style draws enabled, disabled and enabled again: a groove kept for one state must
    // not serve the other, and the third round returns to a state already drawn.
    for (const bool enabled : {true, false, true}) {
        const BarCase c{"", Qt::Vertical, {16, 650}, 14000, 7000, kNone, {}, enabled};
        const QImage expected = drawn(QApplication::style(), c, QImage::Format_RGB32);
        EXPECT_EQ(firstDifference(drawn(tiled, c, QImage::Format_RGB32), expected), "") << enabled;
    }
}

// The image window's own scroll bars, as the window paints them.
TEST_F(AppFixture, TheImageWindowsScrollBarsAreDrawnAsTheStyleDrawsThem) {
    Form2->showPicture(whitePicture(4000, 3000));
    Form2->Image1->setZoom(Zoom::fromStep(-1));
    settle();
    for (QScrollBar* bar :
         {Form2->ScrollBox->horizontalScrollBar(), Form2->ScrollBox->verticalScrollBar()}) {
        ASSERT_TRUE(bar->isVisible());
        // Were this the application's style, the comparison below would set that style against
        // itself and prove nothing.
        ASSERT_NE(bar->style(), QApplication::style());
        // A bar without a parent or a style of its own, so the application's style draws it; it
        // copies what decides where the slider lies.
        QScrollBar plain(bar->orientation());
        plain.resize(bar->size());
        // The range comes before the value, which is clamped to it: a new bar spans 0 to 99.
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setValue(bar->value());
        QImage shown(bar->size(), QImage::Format_RGB32);
        QImage expected(bar->size(), QImage::Format_RGB32);
        bar->render(&shown);
        plain.render(&expected);
        EXPECT_EQ(firstDifference(shown, expected), "") << bar->orientation();
    }
}

}  // namespace
