#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "autolength/body_length.h"
#include "support/body_picture.h"
#include "tests/support/printers.h"

namespace {

// A sheet with one ellipse, 100 x 28 pixels, lying level round (200, 200).
QImage sheetWithEllipse(QImage::Format format = QImage::Format_RGB888) {
    QImage picture = paperPicture(400, 400, format, Ground::Light);
    paintBody(picture, BodyShape::ellipse({200, 200}, 100, 28, 0), bodyColour(Ground::Light));
    return picture;
}

double lengthAt(const QImage& picture, QPoint press, int reach) {
    const BodyLength r = measureBodyLength(picture, press, reach);
    return r.midline ? r.midline->length : -1;
}

struct ReachCase {
    const char* name;
    int beyondOutline;  // pixels above the ellipse's top, where the press lands
    int reach;
    bool found;
};

class Reach : public ::testing::TestWithParam<ReachCase> {};

// The ellipse's top edge is at y = 186: a press at y = 186 - n is n pixels from it.
TEST_P(Reach, APressOnBackgroundTakesTheObjectWithinReach) {
    const ReachCase& c = GetParam();
    const QImage picture = sheetWithEllipse();
    const BodyLength r = measureBodyLength(picture, {200, 186 - c.beyondOutline}, c.reach);
    if (c.found) {
        ASSERT_TRUE(r.midline) << r.reason.toStdString();
        EXPECT_NEAR(r.midline->length, 100, 3);
    } else {
        EXPECT_FALSE(r.midline);
        EXPECT_EQ(r.reason, QString::fromLatin1(kNoObjectHere));
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, Reach,
                         ::testing::Values(ReachCase{"OnTheBody", -10, 0, true},
                                           ReachCase{"FourBesideReachFive", 4, 5, true},
                                           ReachCase{"SixtyBesideReachSeventy", 60, 70, true},
                                           ReachCase{"EightBesideReachFive", 8, 5, false},
                                           ReachCase{"FourBesideNoReach", 4, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Press, OnBackgroundFarFromAnythingFindsNoObject) {
    const QImage picture = sheetWithEllipse();
    const BodyLength r = measureBodyLength(picture, {60, 330}, 5);
    EXPECT_FALSE(r.midline);
    EXPECT_EQ(r.reason, QString::fromLatin1(kNoObjectHere));
    // The background is known from the first window: nothing more is read.
    EXPECT_LE(r.window.width(), 2 * (96 + 5) + 1);
}

TEST(Press, OutsideThePictureOrOnNoPictureFindsNoObject) {
    const QImage picture = sheetWithEllipse();
    EXPECT_EQ(measureBodyLength(picture, {400, 200}, 5).reason, QString::fromLatin1(kNoObjectHere));
    EXPECT_EQ(measureBodyLength(picture, {-1, 200}, 5).reason, QString::fromLatin1(kNoObjectHere));
    EXPECT_EQ(measureBodyLength(QImage(), {0, 0}, 5).reason, QString::fromLatin1(kNoObjectHere));
}

TEST(Press, OnlyWhatRunsOffTwoOppositeEdgesIsTooLarge) {
    // A bar wider than a third of the sheet, one just under, a shadow down the left edge from top
    // to bottom and a strip across the bottom from edge to edge.
    QImage picture = paperPicture(900, 900, QImage::Format_RGB888, Ground::Light);
    paintBody(picture, BodyShape::rectangle({450, 200}, 310, 40, 0), bodyColour(Ground::Light));
    paintBody(picture, BodyShape::rectangle({20, 450}, 60, 1000, 0), bodyColour(Ground::Light));
    paintBody(picture, BodyShape::rectangle({450, 600}, 290, 40, 0), bodyColour(Ground::Light));
    paintBody(picture, BodyShape::rectangle({450, 860}, 1000, 30, 0), bodyColour(Ground::Light));

    EXPECT_NEAR(lengthAt(picture, {450, 200}, 5), 310, 0.01 * 310 + 2);
    EXPECT_NEAR(lengthAt(picture, {450, 600}, 5), 290, 0.01 * 290 + 2);
    for (const QPoint press : {QPoint(20, 450), QPoint(450, 860)}) {
        const BodyLength r = measureBodyLength(picture, press, 5);
        EXPECT_FALSE(r.midline) << press.x() << ", " << press.y();
        EXPECT_EQ(r.reason, QString::fromLatin1(kObjectTooLarge));
        // Known as soon as it reaches both edges: the rest of the picture is not read.
        EXPECT_LT(static_cast<double>(r.window.width()) * r.window.height(),
                  0.5 * picture.width() * picture.height());
    }
}

TEST(Press, ASpecimenFillingMostOfAMicroscopePictureIsMeasured) {
    // One ellipse across nine tenths of a 1000 x 650 picture, pressed in its middle, far from
    // any background.
    QImage picture = paperPicture(1000, 650, QImage::Format_RGB888, Ground::Light);
    paintBody(picture, BodyShape::ellipse({500, 325}, 900, 500, 0), bodyColour(Ground::Light));
    EXPECT_NEAR(lengthAt(picture, {500, 325}, 5), 900, 0.01 * 900 + 2);
}

TEST(Press, InsideADarkPanelAcrossThePictureIsBackground) {
    // The panel runs from the top edge to the bottom one: no object, but background on which
    // objects are found as on the paper beside it.
    QImage picture = paperPicture(1200, 1200, QImage::Format_RGB888, Ground::Light);
    paintBody(picture, BodyShape::rectangle({300, 600}, 600, 1300, 0), bodyColour(Ground::Light));
    paintBody(picture, BodyShape::ellipse({900, 600}, 200, 50, 30), bodyColour(Ground::Light));
    paintBody(picture, BodyShape::ellipse({300, 600}, 200, 50, 30), bodyColour(Ground::Dark));
    const BodyLength r = measureBodyLength(picture, {300, 300}, 5);
    EXPECT_FALSE(r.midline);
    EXPECT_EQ(r.reason, QString::fromLatin1(kNoObjectHere));
    EXPECT_NEAR(lengthAt(picture, {900, 600}, 5), 200, 0.01 * 200 + 2);
    EXPECT_NEAR(lengthAt(picture, {300, 600}, 5), 200, 0.01 * 200 + 2) << "light on the panel";
}

TEST(Press, TheSamePictureInEitherDepthGivesTheSameMidline) {
    const BodyLength rgb888 =
        measureBodyLength(sheetWithEllipse(QImage::Format_RGB888), {200, 200}, 5);
    const BodyLength rgb32 =
        measureBodyLength(sheetWithEllipse(QImage::Format_RGB32), {200, 200}, 5);
    ASSERT_TRUE(rgb888.midline);
    ASSERT_TRUE(rgb32.midline);
    EXPECT_EQ(rgb888.midline->points, rgb32.midline->points);
    EXPECT_NEAR(rgb888.midline->length, 100, 3);
}

TEST(Press, OtherFormatsAreMeasuredToo) {
    const QImage picture = sheetWithEllipse(QImage::Format_RGB32);
    for (QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_ARGB32,
                                  QImage::Format_RGB16, QImage::Format_Indexed8}) {
        const QImage converted = picture.convertToFormat(format);
        EXPECT_NEAR(lengthAt(converted, {200, 200}, 5), 100, 3) << "format " << format;
    }
}

TEST(Press, ThePictureIsReadInPlaceAndStaysShared) {
    const QImage picture = sheetWithEllipse(QImage::Format_RGB888);
    const QImage copy = picture;
    const qint64 key = picture.cacheKey();
    ASSERT_TRUE(measureBodyLength(copy, {200, 200}, 5).midline);
    EXPECT_EQ(copy.constBits(), picture.constBits());
    EXPECT_EQ(copy.cacheKey(), key);
}

TEST(Press, ABodyCutByThePicturesEdgeEndsThere) {
    // The ellipse reaches 40 pixels beyond the left edge, which lies at x = -0.5: what shows runs
    // from there to its right end at 60 + 100.
    QImage picture = paperPicture(600, 400, QImage::Format_RGB888, Ground::Light);
    paintBody(picture, BodyShape::ellipse({60, 200}, 200, 50, 0), bodyColour(Ground::Light));
    const BodyLength r = measureBodyLength(picture, {60, 200}, 5);
    ASSERT_TRUE(r.midline) << r.reason.toStdString();
    EXPECT_NEAR(r.midline->length, 160.5, 0.01 * 160.5 + 2);
    const QPointF left = r.midline->points.front().x() < r.midline->points.back().x()
                             ? r.midline->points.front()
                             : r.midline->points.back();
    EXPECT_NEAR(left.x(), -0.5, 1);
    EXPECT_NEAR(left.y(), 200, 2);
}

TEST(Press, ABodyAcrossAnEdgeIsNoMoreThanItself) {
    // A bar at 45 degrees across the picture's left edge, and a worm across its top one: what
    // lies inside the picture is the object, not the box round it.
    QImage picture = paperPicture(600, 600, QImage::Format_RGB888, Ground::Light);
    const BodyShape bar = BodyShape::rectangle({30, 300}, 300, 20, 45);
    paintBody(picture, bar, bodyColour(Ground::Light));
    const BodyShape worm = BodyShape::arc({400, -40}, 120, 0, 180, 16);
    paintBody(picture, worm, bodyColour(Ground::Light));
    const auto inside = [&](const BodyShape& shape) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                n += shape.distance(QPointF(x, y)) <= 0 ? 1 : 0;
        return n;
    };
    for (const auto& [press, shape] : {std::pair{QPoint(60, 330), bar}, {QPoint(400, 80), worm}}) {
        const BodyLength r = measureBodyLength(picture, press, 5);
        ASSERT_TRUE(r.midline) << r.reason.toStdString();
        const int area = inside(shape);
        EXPECT_NEAR(r.area, area, 0.05 * area) << press.x() << ", " << press.y();
    }
}

TEST(Press, AtOneEndOfALongThinBodyTheWindowGrowsAlongIt) {
    // 2500 pixels long and 12 wide, pressed 20 pixels from its left end: far beyond the first
    // window, which is 203 pixels across.
    QImage picture = paperPicture(8000, 600, QImage::Format_RGB888, Ground::Light);
    const BodyShape body = BodyShape::rectangle({1500, 300}, 2500, 12, 2);
    paintBody(picture, body, bodyColour(Ground::Light));
    const BodyLength r = measureBodyLength(picture, {270, 257}, 5);
    ASSERT_TRUE(r.midline) << r.reason.toStdString();
    EXPECT_NEAR(r.midline->length, 2500, 0.01 * 2500 + 2);
    EXPECT_TRUE(QRectF(r.window).contains(body.bounds()));
    // The window grows along the body, at most doubling each time, and no further across it.
    EXPECT_LT(r.window.width(), 2 * 2500);
    EXPECT_LT(r.window.height(), 400);
}

TEST(Press, ABodyFollowedOnPaperALittleDarkerFarOffIsStillFound) {
    // The paper round the press 10 levels lighter than where the rest of the body lies: the
    // pixel the region is first filled from, on the outline's edge at the first window's
    // background, must still be in the region at the larger window's. The body blurred so that
    // its edge ramps over a dozen levels a pixel; at twelve positions a pixel apart, some would
    // put that pixel within 10 levels of the outline's.
    for (int shift = 0; shift < 12; ++shift) {
        QImage picture(2500, 500, QImage::Format_RGB888);
        picture.fill(qRgb(222, 222, 222));
        for (int y = 0; y < 500; ++y)
            std::fill_n(picture.scanLine(y), 3 * 500, uchar(232));
        const double left = 300 + shift / 12.0;
        paintBody(picture, BodyShape::ellipse({left + 1000, 250 + shift / 7.0}, 2000, 160, 0),
                  bodyColour(Ground::Light));
        blurPicture(picture, 4, picture.rect());
        const BodyLength r = measureBodyLength(picture, {270, 250}, 40);
        ASSERT_TRUE(r.midline) << "shifted by " << shift << "/12: " << r.reason.toStdString();
        EXPECT_NEAR(r.midline->length, 2000, 0.01 * 2000 + 2) << shift;
    }
}

TEST(Press, ASpeckNearerThanTheObjectIsPassedOver) {
    QImage picture = sheetWithEllipse();
    // Dust of 3 x 3 pixels, 3 pixels above the press; the ellipse 8 below it.
    paintBody(picture, BodyShape::rectangle({200, 174}, 3, 3, 0), bodyColour(Ground::Light), 0);
    EXPECT_NEAR(lengthAt(picture, {200, 178}, 10), 100, 3);
    // On the speck itself, with nothing else within reach.
    EXPECT_EQ(measureBodyLength(picture, {200, 174}, 2).reason, QString::fromLatin1(kNoObjectHere));
}

TEST(Press, OfTwoObjectsWithinReachTheNearerOneIsTaken) {
    // Upright, 16 wide: one 60 long with its right edge at x = 158, one 120 long with its left
    // edge at x = 222. Each press lies 10 pixels from one and 54 from the other, which still has
    // pixels further off within reach than any of the nearer one's.
    QImage picture = paperPicture(600, 600, QImage::Format_RGB888, Ground::Light);
    paintBody(picture, BodyShape::ellipse({150, 300}, 60, 16, 90), bodyColour(Ground::Light));
    paintBody(picture, BodyShape::ellipse({230, 300}, 120, 16, 90), bodyColour(Ground::Light));
    EXPECT_NEAR(lengthAt(picture, {168, 300}, 58), 60, 0.01 * 60 + 2);
    EXPECT_NEAR(lengthAt(picture, {212, 300}, 58), 120, 0.01 * 120 + 2);
}

TEST(Press, StraightEdgesAreFoundToAFractionOfAPixel) {
    // Where the grey levels cross the outline's level between pixels, not the last pixel inside:
    // a quarter of a pixel is about what the drawing's 4 x 4 samples a pixel can show.
    for (double length : {100.0, 100.5, 40.5}) {
        for (double offset : {0.0, 0.3}) {
            for (double degrees : {0.0, 33.0}) {
                QImage picture = paperPicture(500, 500, QImage::Format_RGB888, Ground::Light);
                paintBody(picture,
                          BodyShape::rectangle({250 + offset, 250 + offset}, length, 20, degrees),
                          bodyColour(Ground::Light));
                EXPECT_NEAR(lengthAt(picture, {250, 250}, 5), length, 0.25)
                    << length << " long, " << offset << " off, at " << degrees << " degrees";
            }
        }
    }
}

TEST(Press, AHoleInTheBodyIsPartOfIt) {
    // A body with a pale window in it, nearly as pale as the paper: the body is measured whole,
    // along its axis through the window.
    QImage picture = paperPicture(800, 800, QImage::Format_RGB888, Ground::Light);
    const QPointF centre(400, 400);
    paintBody(picture, BodyShape::ellipse(centre, 240, 80, 20), bodyColour(Ground::Light));
    paintBody(picture, BodyShape::ellipse(centre, 150, 40, 20), qRgb(230, 225, 212), 0);
    const BodyLength r = measureBodyLength(picture, {400 + 100, 400 + 36}, 5);
    ASSERT_TRUE(r.midline) << r.reason.toStdString();
    EXPECT_NEAR(r.midline->length, 240, 0.01 * 240 + 2);
    double nearest = 1e9;
    for (std::size_t i = 1; i < r.midline->points.size(); ++i) {
        const QLineF segment(r.midline->points[i - 1], r.midline->points[i]);
        for (int j = 0; j <= 100; ++j)
            nearest = std::min(nearest, QLineF(segment.pointAt(j / 100.0), centre).length());
    }
    EXPECT_LT(nearest, 3);
}

TEST(Press, ARoundBodyMeasuresAcross) {
    // No direction of its own: its skeleton is all end. Across it through its centre.
    for (double diameter : {24.0, 60.0, 400.0}) {
        QImage picture = paperPicture(1500, 1500, QImage::Format_RGB888, Ground::Light);
        paintBody(picture, BodyShape::ellipse({700.3, 700.6}, diameter, diameter, 0),
                  bodyColour(Ground::Light));
        EXPECT_NEAR(lengthAt(picture, {700, 700}, 5), diameter, 0.01 * diameter + 2) << diameter;
    }
}

TEST(Press, OnALegMeasuresTheBodyItBelongsTo) {
    QImage picture = paperPicture(600, 600, QImage::Format_RGB888, Ground::Light);
    BodyShape animal = BodyShape::ellipse({300, 300}, 160, 50, 0);
    animal.add(BodyShape::stroke({300, 300}, {310, 380}, 5));
    paintBody(picture, animal, bodyColour(Ground::Light));
    EXPECT_NEAR(lengthAt(picture, {309, 370}, 5), 160, 0.01 * 160 + 2);
}

}  // namespace
