// Auto Length on realistic sheets of exact geometry: copepods whole, touching animals apart,
// crossing ones refused, faint and translucent bodies at the sensitivity that finds them, dark
// panels and a dish, large specimens, what a measurement says about the object it found, and a
// press abandoned part way.

#include <gtest/gtest.h>

#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "autolength/body_length.h"
#include "autolength/body_outline.h"
#include "bitmap/line_raster.h"
#include "bitmap/loaded_pixels.h"
#include "tests/autolength/real_sheets.h"
#include "tests/support/printers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

BodyLength pressed(const QImage& picture, QPoint press, double sensitivity = kDefaultSensitivity,
                   bool tail = false) {
    BodyOptions options;
    options.reach = 5;
    options.sensitivity = sensitivity;
    options.countTailAppendages = tail;
    return measureBodyLength(picture, press, options);
}

double distance(QPointF a, QPointF b) {
    return QLineF(a, b).length();
}

// The midline's ends against the animal's, either way round.
double endsOff(const std::vector<QPointF>& midline, const std::vector<QPointF>& ends) {
    const QPointF a = midline.front(), b = midline.back();
    return std::min(std::max(distance(a, ends[0]), distance(b, ends[1])),
                    std::max(distance(a, ends[1]), distance(b, ends[0])));
}

// The point halfway along a polyline.
QPointF halfway(const std::vector<QPointF>& points) {
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += distance(points[i - 1], points[i]);
    double left = total / 2;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double d = distance(points[i - 1], points[i]);
        if (d >= left)
            return points[i - 1] + (points[i] - points[i - 1]) * (left / d);
        left -= d;
    }
    return points.back();
}

void report(const std::string& sheet, const Animal& a, const BodyLength& r) {
    if (r.midline) {
        std::printf("| %s, %s | %.1f | %.1f | %+.2f %% |\n", sheet.c_str(), a.name.c_str(),
                    a.length, r.midline->length, 100 * (r.midline->length - a.length) / a.length);
    } else {
        std::printf("| %s, %s | %.1f | %s | |\n", sheet.c_str(), a.name.c_str(), a.length,
                    r.reason.toStdString().c_str());
    }
}

// Every animal of `sheet` measured within its tolerance, and the one pressed: the midline's
// middle nearer its own middle than any other animal's.
void expectEachAnimalMeasured(const RealSheet& sheet, double sensitivity = kDefaultSensitivity) {
    for (const Animal& a : sheet.animals) {
        const BodyLength r = pressed(sheet.picture, a.press, sensitivity);
        report(sheet.name, a, r);
        ASSERT_TRUE(r.midline) << sheet.name << ", " << a.name << ": " << r.reason.toStdString();
        EXPECT_NEAR(r.midline->length, a.length, a.tolerance) << sheet.name << ", " << a.name;
        if (a.ends.size() == 2) {
            EXPECT_LE(endsOff(r.midline->points, a.ends), a.tolerance) << a.name;
        }
        const QPointF middle = halfway(r.midline->points);
        for (const Animal& other : sheet.animals) {
            if (&other != &a) {
                EXPECT_LT(distance(middle, a.middle), distance(middle, other.middle))
                    << a.name << " measured as " << other.name;
            }
        }
    }
}

struct NamedCopepod {
    const char* name;
    CopepodCase geometry;
};

void PrintTo(const NamedCopepod& c, std::ostream* os) {
    *os << c.name;
}

class Copepods : public ::testing::TestWithParam<NamedCopepod> {};

// Prosome and urosome, within 3 % + 2 pixels; antennae, legs and caudal setae left out.
TEST_P(Copepods, MeasureProsomeAndUrosome) {
    const RealSheet sheet = copepodSheet(GetParam().geometry);
    const Animal& a = sheet.animals.front();
    const BodyLength r = pressed(sheet.picture, a.press);
    report(GetParam().name, a, r);
    ASSERT_TRUE(r.midline) << r.reason.toStdString();
    EXPECT_NEAR(r.midline->length, a.length, a.tolerance);
    EXPECT_LE(endsOff(r.midline->points, a.ends), a.tolerance);
    // Blurred, the appendages fade into the paper: nothing is left out then.
    if (GetParam().geometry.blur == 0) {
        EXPECT_TRUE(r.notes & kAppendagesLeftOut);
        EXPECT_TRUE(r.noteTexts().contains(QString::fromLatin1(kAppendagesLeftOutText)));
    }
}

constexpr double k1200 = kPixelsPerMmAt1200Dpi;
constexpr double k2400 = kPixelsPerMmAt2400Dpi;

INSTANTIATE_TEST_SUITE_P(
    Sheets, Copepods,
    ::testing::Values(
        // 2400 dpi, sharp: the urosome a third and a half of the prosome's width.
        NamedCopepod{"Mm1At2400UrosomeAThird", {1.0, k2400, 0, 1.0 / 3, 25}},
        NamedCopepod{"Mm1At2400UrosomeAHalf", {1.0, k2400, 0, 0.5, 160}},
        NamedCopepod{"Mm2At2400UrosomeAThird", {2.0, k2400, 0, 1.0 / 3, 110}},
        NamedCopepod{"Mm3At2400UrosomeAHalf", {3.0, k2400, 0, 0.5, -35}},
        // 2400 dpi, blurred as a scanner slightly out of focus (2.5 px), and as the trial
        // (5 px).
        NamedCopepod{"Mm2At2400Blurred", {2.0, k2400, 2.5, 0.4, 25}},
        NamedCopepod{"Mm2At2400BlurredFivePixels", {2.0, k2400, 5, 0.4, 70}},
        NamedCopepod{"Mm3At2400BlurredFivePixels", {3.0, k2400, 5, 1.0 / 3, 200}},
        // 1200 dpi, sharp and blurred (1.25 px, the same optics).
        NamedCopepod{"Mm2At1200UrosomeAThird", {2.0, k1200, 0, 1.0 / 3, 25}},
        NamedCopepod{"Mm2At1200Blurred", {2.0, k1200, 1.25, 0.5, 250}},
        NamedCopepod{"Mm3At1200Blurred", {3.0, k1200, 1.25, 1.0 / 3, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopepodsSharpAndBlurred, MeasureAlike) {
    for (const double ppm : {k1200, k2400}) {
        const RealSheet sharp = copepodSheet({2.0, ppm, 0, 0.4, 25});
        const RealSheet blurred = copepodSheet({2.0, ppm, ppm > 60 ? 5.0 : 2.5, 0.4, 25});
        const BodyLength a = pressed(sharp.picture, sharp.animals[0].press);
        const BodyLength b = pressed(blurred.picture, blurred.animals[0].press);
        ASSERT_TRUE(a.midline && b.midline);
        EXPECT_NEAR(a.midline->length, b.midline->length, sharp.animals[0].tolerance) << ppm;
    }
}

TEST(TailAppendages, CountOnlyWhenAsked) {
    // A daphnid's tail spine along its axis: left out by default, counted on request.
    QImage picture = scannedPaper(800, 800, {});
    const Daphnid d = daphnid({400, 400}, 300, 20);
    paintBody(picture, d.whole, bodyColour(Ground::Light));
    const BodyLength out = pressed(picture, d.centre.toPoint());
    const BodyLength in = pressed(picture, d.centre.toPoint(), kDefaultSensitivity, true);
    ASSERT_TRUE(out.midline && in.midline);
    EXPECT_NEAR(out.midline->length, d.length, 0.02 * d.length);
    EXPECT_NEAR(in.midline->length, d.length + d.spineLength, 0.02 * d.length);
    EXPECT_TRUE(out.notes & kAppendagesLeftOut);
    EXPECT_FALSE(out.notes & kTailAppendageCounted);
    EXPECT_TRUE(in.notes & kTailAppendageCounted);

    // A copepod's setae on request; its antennae and legs never.
    const RealSheet sheet = copepodSheet({2.0, k2400, 0, 0.4, 25});
    const Copepod c = copepod({0, 0}, 2.0 * k2400, 25, k2400, 0.4);
    const BodyLength setae =
        pressed(sheet.picture, sheet.animals[0].press, kDefaultSensitivity, true);
    ASSERT_TRUE(setae.midline);
    // The straightest seta leaves 8 degrees off the axis: its length along the midline.
    EXPECT_NEAR(setae.midline->length, c.length + c.setaLength, 0.03 * c.length);
    EXPECT_TRUE(setae.notes & kAppendagesLeftOut);
}

struct TouchingCase {
    const char* name;
    std::function<RealSheet()> sheet;
};

void PrintTo(const TouchingCase& c, std::ostream* os) {
    *os << c.name;
}

class Touching : public ::testing::TestWithParam<TouchingCase> {};

// Each animal within 5 % of its length, cut from the other at their contact: the one pressed,
// and never the same object for two animals.
TEST_P(Touching, EachAnimalMeasuredApart) {
    const RealSheet sheet = GetParam().sheet();
    expectEachAnimalMeasured(sheet);
    std::vector<std::vector<QPointF>> outlines;
    for (const Animal& a : sheet.animals) {
        const BodyLength r = pressed(sheet.picture, a.press);
        ASSERT_TRUE(r.midline);
        EXPECT_TRUE(r.notes & kSplitFromTouching) << a.name;
        EXPECT_TRUE(r.noteTexts().contains(QString::fromLatin1(kSplitFromTouchingText)));
        for (const auto& earlier : outlines)
            EXPECT_FALSE(sameObject(r.outline, earlier)) << a.name;
        outlines.push_back(r.outline);
        // A second press on it finds the same object: a window can tell it was measured.
        const BodyLength again = pressed(sheet.picture, a.press + QPoint(1, 1));
        ASSERT_TRUE(again.midline);
        EXPECT_TRUE(sameObject(again.outline, r.outline)) << a.name;
    }
}

// Not among them: two copepods lying flank to flank with their legs between them are not cut
// apart (see auto-length.md).
INSTANTIATE_TEST_SUITE_P(Pairs, Touching,
                         ::testing::Values(TouchingCase{"SideBySide", sideBySidePair},
                                           TouchingCase{"EndToEnd", endToEndPair},
                                           TouchingCase{"ChainOfThree", chainOfThree},
                                           TouchingCase{"CopepodOnAWorm", copepodOnWorm}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every animal of `sheet` refused, for `reason`.
void expectEachAnimalRefused(const RealSheet& sheet, const char* reason) {
    for (const Animal& a : sheet.animals) {
        const BodyLength r = pressed(sheet.picture, a.press);
        EXPECT_FALSE(r.midline) << a.name;
        EXPECT_EQ(r.reason, QString::fromLatin1(reason)) << a.name;
    }
}

TEST(Crossing, WormsThatCrossAreRefused) {
    expectEachAnimalRefused(crossingWorms(), kObjectsCross);
}

TEST(Sensitivity, FaintAnimalsAreMeasuredAtEither) {
    const RealSheet sheet = faintSheet();
    expectEachAnimalMeasured(sheet);
    expectEachAnimalMeasured(sheet, kRaisedSensitivity);
}

TEST(Sensitivity, ATranslucentBodyIsRefusedAtTheDefaultAndFoundWholeWhenRaised) {
    // Only its gut stands out by the default's measure: never measured as the gut.
    const RealSheet sheet = translucentSheet();
    expectEachAnimalRefused(sheet, kFaintOutline);
    expectEachAnimalMeasured(sheet, kRaisedSensitivity);
}

TEST(Background, IsThePresssNeighbourhoods) {
    for (const double share : {0.3, 0.6})
        expectEachAnimalMeasured(darkPanelSheet(share));
    expectEachAnimalMeasured(dishSheet());
}

TEST(Large, OneSpecimenFillingMuchOfThePictureIsMeasured) {
    for (const double share : {0.3, 0.6, 0.9}) {
        expectEachAnimalMeasured(largeEllipse(share));
        expectEachAnimalMeasured(largeLarva(share));
    }
}

TEST(Found, TheOutlineItsAreaCaliperAndBox) {
    // An ellipse 200 x 60 at 30 degrees round (300, 250): area pi a b, caliper its length, box
    // from the ellipse's extent.
    QImage picture = paperPicture(600, 500, QImage::Format_RGB888, Ground::Light);
    const QPointF centre(300.3, 250.6);
    const BodyShape ellipse = BodyShape::ellipse(centre, 200, 60, 30);
    paintBody(picture, ellipse, bodyColour(Ground::Light));
    const BodyLength r = pressed(picture, centre.toPoint());
    ASSERT_TRUE(r.midline);
    EXPECT_NEAR(r.area, kPi * 100 * 30, 0.02 * kPi * 100 * 30);
    EXPECT_NEAR(r.feret, 200, 2);
    const QRectF box = ellipse.bounds();
    EXPECT_NEAR(r.bounds.left(), box.left(), 1.5);
    EXPECT_NEAR(r.bounds.right(), box.right(), 1.5);
    EXPECT_NEAR(r.bounds.top(), box.top(), 1.5);
    EXPECT_NEAR(r.bounds.bottom(), box.bottom(), 1.5);
    // The outline runs round it at the outermost pixels' centres, within a pixel of its edge.
    ASSERT_GE(r.outline.size(), 8u);
    for (const QPointF& p : r.outline)
        EXPECT_NEAR(ellipse.distance(p), -0.5, 1.0) << p.x() << ", " << p.y();
    EXPECT_NEAR(polygonArea(r.outline), r.area, 0.03 * r.area);
    EXPECT_EQ(r.notes, 0u);
    EXPECT_TRUE(r.noteTexts().isEmpty());
    // Nothing found: nothing of the kind either.
    const BodyLength none = pressed(picture, {30, 30});
    EXPECT_TRUE(none.outline.empty());
    EXPECT_EQ(none.area, 0);
}

TEST(Found, SameObjectTellsOverlappingOutlines) {
    const std::vector<QPointF> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<QPointF> shifted{{40, 0}, {140, 0}, {140, 100}, {40, 100}};
    const std::vector<QPointF> apart{{101, 0}, {201, 0}, {201, 100}, {101, 100}};
    const std::vector<QPointF> inside{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    EXPECT_TRUE(sameObject(square, square));
    EXPECT_TRUE(sameObject(square, shifted));  // 60 % of either
    EXPECT_TRUE(sameObject(square, inside));   // all of the smaller
    EXPECT_FALSE(sameObject(square, apart));
    EXPECT_FALSE(sameObject(square, {{70, 0}, {170, 0}, {170, 100}, {70, 100}}));  // 30 %
    EXPECT_FALSE(sameObject(square, {}));
}

// A spiral 4 pixels wide with turns `spacing` pixels apart, `length` long along its centre line:
// the picture, a pixel on it, and its length with its two round ends.
struct Spiral {
    QImage picture;
    QPoint on;
    double length = 0;
};

Spiral spiral(double length, double spacing = 12) {
    double along = 0;
    const std::vector<QPointF> points = spiralLine(length, spacing, &along);
    const int side = static_cast<int>(2 * std::hypot(points.back().x(), points.back().y())) + 300;
    const QPointF centre(side / 2.0, side / 2.0);
    Spiral s;
    s.picture = paperPicture(side, side, QImage::Format_RGB888, Ground::Light);
    paintBody(s.picture, BodyShape::polyline(points, 4).translated(centre),
              bodyColour(Ground::Light), 0);
    s.on = (points[points.size() / 2] + centre).toPoint();
    s.length = along + 4;
    return s;
}

TEST(LongThinObjects, ASpiralIsMeasuredAlongItsThread) {
    // Its turns 8 pixels apart too: the next turn is no fainter outline round this one.
    for (const double spacing : {12.0, 8.0}) {
        const Spiral s = spiral(60000, spacing);
        const BodyLength r = pressed(s.picture, s.on);
        ASSERT_TRUE(r.midline) << r.reason.toStdString();
        EXPECT_NEAR(r.midline->length, s.length, 0.005 * s.length) << spacing;
    }
}

TEST(Cancel, APressIsAbandonedWhenTheCallerSays) {
    const Spiral s = spiral(60000);
    // At once, and after some work: the check is asked along the way, and once it says so no
    // more work is done.
    for (const int after : {0, 5}) {
        std::atomic<int> asked{0};
        int askedWhenCancelled = -1;
        BodyOptions options;
        options.reach = 5;
        options.cancelled = [&] {
            if (++asked > after) {
                if (askedWhenCancelled < 0)
                    askedWhenCancelled = asked;
                return true;
            }
            return false;
        };
        const BodyLength r = measureBodyLength(s.picture, s.on, options);
        EXPECT_FALSE(r.midline);
        EXPECT_EQ(r.reason, QString::fromLatin1(kCancelled));
        EXPECT_EQ(asked, askedWhenCancelled) << "asked again after it said so";
        EXPECT_TRUE(r.outline.empty());
    }
    // Never cancelled: measured, the check asked now and then.
    std::atomic<int> asked{0};
    BodyOptions options;
    options.reach = 5;
    options.cancelled = [&] { return ++asked < 0; };
    EXPECT_TRUE(measureBodyLength(s.picture, s.on, options).midline);
    EXPECT_GE(asked, 10);
}

TEST(Marks, DrawnIntoThePictureAreNeverMeasured) {
    // A worm, then what Full Size leaves in the full-size picture: a line across it beyond its
    // sides, cross-hairs beyond both ends, a line along its middle past one end, and the number
    // beside an end on its opaque white box.
    QImage picture = scannedPaper(900, 600, {});
    const BodyShape worm = BodyShape::arc({450, 650}, 400, 240, 60, 10);
    paintBody(picture, worm, bodyColour(Ground::Light));
    const QPoint press = (QPointF(450, 650) + 400 * QPointF(0, -1)).toPoint();
    const BodyLength before = pressed(picture, press);
    ASSERT_TRUE(before.midline);

    QImage marked = picture.copy();
    const auto line = [&](QPoint from, QPoint to) { rasterLine(marked, from, to, qRgb(0, 0, 0)); };
    line(press + QPoint(-5, -60), press + QPoint(5, 60));
    const QPointF a = before.midline->points.front(), b = before.midline->points.back();
    for (const QPointF end : {a, b}) {
        const QPoint c = end.toPoint();
        line(c + QPoint(-12, 0), c + QPoint(12, 0));
        line(c + QPoint(0, -12), c + QPoint(0, 12));
    }
    line(a.toPoint(), (a + (a - b) * 0.05).toPoint());
    const QPoint aQuarter =
        (QPointF(450, 650) + 400 * QPointF(std::cos(4.45), std::sin(4.45))).toPoint();
    QPainter(&marked).fillRect(QRect(aQuarter + QPoint(-4, -7), QSize(9, 14)), Qt::white);
    LoadedPixels loaded;
    loaded.keepBeforeReplacing(picture, marked);
    ASSERT_FALSE(loaded.empty());

    const BodyLength seenMarked = pressed(marked, press);
    ASSERT_TRUE(seenMarked.midline);
    EXPECT_GT(std::abs(seenMarked.midline->length - before.midline->length), 2)
        << "the marks must change what is found when read as they are";
    BodyOptions options;
    options.reach = 5;
    options.asLoaded = &loaded;
    const BodyLength asLoaded = measureBodyLength(marked, press, options);
    ASSERT_TRUE(asLoaded.midline);
    EXPECT_EQ(asLoaded.midline->points, before.midline->points);
    EXPECT_EQ(asLoaded.midline->length, before.midline->length);
    EXPECT_EQ(asLoaded.outline, before.outline);
}

}  // namespace
