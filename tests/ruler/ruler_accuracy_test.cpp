#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <cstdio>
#include <string>

#include "bitmap/loaded_pixels.h"
#include "ruler/ruler_finder.h"
#include "tests/ruler/ruler_sheet.h"

namespace {

struct AccuracyCase {
    const char* name;
    RulerSheet sheet;
    double truePixelsPerMm;  // from the drawing: its pitch over its division in mm
    // The unit it must be read in; nullopt: either inch unit (two inch scales on one sheet).
    std::optional<RulerUnit> unit;
    std::optional<double> stated{};
};

void PrintTo(const AccuracyCase& c, std::ostream* os) {
    *os << c.name;
}

RulerDrawing mm(QPointF origin, double pitch, int divisions, double degrees = 0) {
    RulerDrawing r;
    r.origin = origin;
    r.pitch = pitch;
    r.divisions = divisions;
    r.degrees = degrees;
    r.tickWidth = std::max(1.0, 0.15 * pitch);
    return r;
}

RulerSheet sheetOf(int width, int height, int quality, std::vector<RulerDrawing> rulers) {
    RulerSheet s;
    s.width = width;
    s.height = height;
    s.quality = quality;
    s.rulers = std::move(rulers);
    return s;
}

class RulerAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(RulerAccuracy, PitchWithinFiveHundredthsOfAPercent) {
    const AccuracyCase& c = GetParam();
    const QImage picture = drawRulerSheet(c.sheet);
    const std::optional<Ruler> ruler = findRuler(picture, c.stated);
    ASSERT_TRUE(ruler.has_value());
    const double error = ruler->pixelsPerMm / c.truePixelsPerMm - 1;
    std::printf(
        "%-28s true %9.5f found %9.5f px/mm  error %+9.5f %%  +- %.5f %%  %d ticks  %.2f deg\n",
        c.name, c.truePixelsPerMm, ruler->pixelsPerMm, 100 * error, 100 * ruler->uncertainty,
        ruler->tickCount(), ruler->degrees);
    if (c.unit)
        EXPECT_EQ(ruler->unit, *c.unit);
    else
        EXPECT_NE(ruler->unit, RulerUnit::Millimetres);
    EXPECT_LT(std::abs(error), 0.0005);
    // The uncertainty it states covers the error it makes.
    EXPECT_GT(ruler->uncertainty, 0);
    EXPECT_LT(std::abs(error), 4 * ruler->uncertainty + 1e-6);
    EXPECT_GE(ruler->tickCount(), kMinRulerTicks);
}

RulerDrawing lightOnDark(RulerDrawing r) {
    r.ink = qRgb(232, 232, 222);
    r.body = qRgb(44, 40, 38);
    return r;
}

RulerDrawing covered(RulerDrawing r, int from, int to) {
    r.coveredFrom = from;
    r.coveredTo = to;
    return r;
}

RulerDrawing inch(RulerDrawing r, RulerScale scale) {
    r.scale = scale;
    r.tickWidth = std::max(1.0, 0.1 * r.pitch);
    return r;
}

RulerDrawing ticksUp(RulerDrawing r) {
    r.down = false;
    return r;
}

RulerSheet dark(RulerSheet s) {
    s.darkGround = true;
    return s;
}

constexpr double k600dpi = 600 / 25.4;
constexpr double k1200dpi = 1200 / 25.4;

// The true pitch of each is the one it was drawn with. Sheets of up to 4.2 Mpx are searched
// unreduced, larger ones on their reduced copy.
INSTANTIATE_TEST_SUITE_P(
    Rulers, RulerAccuracy,
    ::testing::Values(
        AccuracyCase{"Mm12Level", sheetOf(2200, 900, 90, {mm({100, 700}, 12, 150)}), 12,
                     RulerUnit::Millimetres},
        AccuracyCase{"Mm4", sheetOf(900, 500, 75, {mm({60, 380}, 4, 150)}), 4,
                     RulerUnit::Millimetres},
        AccuracyCase{"Mm4Tilt10Quality60", sheetOf(900, 520, 70, {mm({80, 300}, 4, 150, 10)}), 4,
                     RulerUnit::Millimetres},
        // Beyond the 10 degrees asked for.
        AccuracyCase{"Mm5Tilt20", sheetOf(1600, 1000, 85, {mm({100, 300}, 5, 120, 20)}), 5,
                     RulerUnit::Millimetres},
        AccuracyCase{"Mm6Tilt3Quality60", sheetOf(1300, 700, 60, {mm({60, 500}, 6, 180, 3)}), 6,
                     RulerUnit::Millimetres},
        AccuracyCase{"Mm600dpiTilt10", sheetOf(2700, 1300, 80, {mm({150, 700}, k600dpi, 100, 10)}),
                     k600dpi, RulerUnit::Millimetres},
        AccuracyCase{"Mm1200dpiTiltMinus7Quality95",
                     sheetOf(2700, 1500, 95, {mm({150, 1150}, k1200dpi, 50, -7)}), k1200dpi,
                     RulerUnit::Millimetres},
        AccuracyCase{"Mm48StandingTilt5", sheetOf(1500, 2300, 85, {mm({1100, 150}, 48, 40, 95)}),
                     48, RulerUnit::Millimetres},
        AccuracyCase{"Mm8StandingUpTiltMinus10",
                     sheetOf(700, 1400, 70, {mm({500, 1250}, 8, 130, -80)}), 8,
                     RulerUnit::Millimetres},
        AccuracyCase{"Mm17Point3UpsideDown",
                     sheetOf(1700, 700, 90, {ticksUp(mm({1550, 600}, 17.3, 80, 180))}), 17.3,
                     RulerUnit::Millimetres},
        AccuracyCase{
            "Mm300dpiLightOnDarkTiltMinus4Quality70",
            dark(sheetOf(1800, 900, 70, {lightOnDark(mm({150, 780}, 300 / 25.4, 120, -4))})),
            300 / 25.4, RulerUnit::Millimetres},
        AccuracyCase{
            "Mm240dpiCovered",
            sheetOf(1700, 800, 80, {covered(mm({100, 650}, 240 / 25.4, 150, 1.5), 60, 78)}),
            240 / 25.4, RulerUnit::Millimetres},
        AccuracyCase{
            "Mm12CoveredAtBothEndsTilt6",
            sheetOf(2000, 900, 85, {covered(covered(mm({100, 560}, 12, 140, 6), 0, 9), 125, 140)}),
            12, RulerUnit::Millimetres},
        AccuracyCase{
            "Sixteenths300dpi",
            sheetOf(1500, 700, 85,
                    {inch(mm({100, 560}, 300.0 / 16, 64), RulerScale::SixteenthsOfAnInch)}),
            300 / 25.4, RulerUnit::SixteenthsOfAnInch},
        AccuracyCase{
            "Sixteenths600dpiStandingTilt8",
            sheetOf(1300, 2200, 90,
                    {inch(mm({1000, 150}, 600.0 / 16, 48, 98), RulerScale::SixteenthsOfAnInch)}),
            600 / 25.4, RulerUnit::SixteenthsOfAnInch},
        // Tenths of an inch look like millimetres: the picture's stated 300 dpi tells them apart.
        AccuracyCase{
            "Tenths300dpiStated",
            sheetOf(2100, 800, 90, {inch(mm({100, 600}, 30, 60), RulerScale::TenthsOfAnInch)}),
            300 / 25.4, RulerUnit::TenthsOfAnInch, 300 / 25.4},
        // 6 Mpx: found on a copy reduced by 2, measured at full size.
        AccuracyCase{"Mm1200dpiOnAReducedCopyTilt4",
                     sheetOf(3000, 2000, 90, {mm({150, 1600}, k1200dpi, 55, 4)}), k1200dpi,
                     RulerUnit::Millimetres},
        // ... as does a scale of sixteenths beside them.
        AccuracyCase{
            "TenthsBesideSixteenths200dpi",
            sheetOf(1700, 900, 90,
                    {inch(mm({100, 560}, 20, 70), RulerScale::TenthsOfAnInch),
                     ticksUp(inch(mm({100, 420}, 12.5, 96), RulerScale::SixteenthsOfAnInch))}),
            200 / 25.4, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture as the clipboard gives it (RGB32) or in grey reads as its RGB888 self.
TEST(RulerFormats, EveryFormatReadsAlike) {
    const QImage rgb = drawRulerSheet(sheetOf(1400, 600, 85, {mm({100, 450}, 9.3, 120, -2)}));
    const std::optional<Ruler> reference = findRuler(rgb);
    ASSERT_TRUE(reference.has_value());
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32,
                                        QImage::Format_Grayscale8, QImage::Format_RGB16}) {
        const std::optional<Ruler> ruler = findRuler(rgb.convertToFormat(format));
        ASSERT_TRUE(ruler.has_value()) << format;
        EXPECT_NEAR(ruler->pixelsPerMm, 9.3, 9.3 * 0.0005) << format;
        EXPECT_EQ(ruler->tickCount(), reference->tickCount()) << format;
    }
}

TEST(RulerFormats, NothingInAnEmptyOrTinyPicture) {
    EXPECT_FALSE(findRuler(QImage()).has_value());
    EXPECT_FALSE(findRuler(QImage(1, 1, QImage::Format_RGB888)).has_value());
    QImage white(3, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_FALSE(findRuler(white).has_value());
}

// Marks drawn into the picture since it was loaded (Full Size: click lines, cross-hairs, a
// record's number on its white box) over the ruler: read as loaded, the ruler reads as before
// them, to the last tick; read as they are, the marks change it.
TEST(RulerUnderMarks, ReadsTheScanAsLoaded) {
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32}) {
        // 6 Mpx: found on a copy reduced by 2, whose marked blocks come from the loaded colours.
        const QImage picture =
            drawRulerSheet(sheetOf(3000, 2000, 90, {mm({150, 1600}, 47.244, 55, 4)}))
                .convertToFormat(format);
        const std::optional<Ruler> before = findRuler(picture);
        ASSERT_TRUE(before.has_value());
        QImage marked = picture.copy();
        {
            QPainter painter(&marked);
            painter.setPen(QPen(Qt::black, 3));
            // Dark strokes between the ticks, as long as they are, and lines across the ruler.
            for (int i = 0; i < 30; ++i) {
                const double x = 150 + 47.244 * (i + 0.5) * std::cos(4 * M_PI / 180);
                painter.drawLine(QPointF(x, 1560 + 3.3 * i), QPointF(x, 1640 + 3.3 * i));
            }
            painter.drawLine(QPointF(100, 1500), QPointF(2800, 1800));
            painter.drawLine(QPointF(900, 1400), QPointF(1000, 1900));
            painter.fillRect(QRect(1500, 1620, 60, 30), Qt::white);
        }
        LoadedPixels loaded;
        loaded.keepBeforeReplacing(picture, marked);
        ASSERT_FALSE(loaded.empty());
        const std::optional<Ruler> asLoaded = findRuler(marked, std::nullopt, &loaded);
        ASSERT_TRUE(asLoaded.has_value()) << format;
        EXPECT_EQ(asLoaded->pixelsPerMm, before->pixelsPerMm) << format;
        EXPECT_EQ(asLoaded->uncertainty, before->uncertainty) << format;
        ASSERT_EQ(asLoaded->tickCount(), before->tickCount()) << format;
        for (int i = 0; i < before->tickCount(); ++i)
            EXPECT_EQ(asLoaded->ticks[i].line, before->ticks[i].line) << format;
        // The marks as they are change what is read.
        const std::optional<Ruler> asDrawn = findRuler(marked);
        EXPECT_TRUE(!asDrawn || asDrawn->pixelsPerMm != before->pixelsPerMm ||
                    asDrawn->tickCount() != before->tickCount())
            << format;
    }
}

}  // namespace
