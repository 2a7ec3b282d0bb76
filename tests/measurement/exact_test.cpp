// Exact millimetres: a calibration that is no whole number (a ruler's, a resolution's) and the
// segmented line, one record whose length is the exact sum of its segments.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "measurement/in_force.h"
#include "measurement/measurement.h"
#include "platform/error.h"
#include "tests/support/printers.h"
#include "tests/support/recording_surface.h"
#include "tests/support/recording_view.h"

namespace {

using Line = RecordingSurface::Line;

// Nine lattice points on the circle of radius 65 around (100, 100), from (165, 100) to
// (100, 165): eight chords whose lengths follow from their angles, 2 R sin(dθ / 2).
const std::vector<QPoint> kArc = {{165, 100}, {163, 116}, {160, 125}, {156, 133}, {152, 139},
                                  {139, 152}, {133, 156}, {125, 160}, {116, 163}};

double arcChords() {
    double sum = 0;
    for (std::size_t i = 1; i < kArc.size(); ++i) {
        const double a = std::atan2(kArc[i - 1].y() - 100.0, kArc[i - 1].x() - 100.0);
        const double b = std::atan2(kArc[i].y() - 100.0, kArc[i].x() - 100.0);
        sum += 2 * 65 * std::sin((b - a) / 2);
    }
    return sum;
}

class Exact : public ::testing::Test {
protected:
    Exact() {
        m.size = 3;
        m.pictureLoaded();
    }
    Measurement m;
    RecordingSurface surface;
    RecordingView view;
};

TEST_F(Exact, ASegmentedLineIsOneRecordOfTheExactSumRoundedOnce) {
    m.putCalibrationInForce(12, QStringLiteral("Flatbed 300 dpi"));
    m.segmentedLineMeasurement(view);
    ASSERT_EQ(m.mode(), Mode::SegmentedLine);
    m.segmentedLine(kArc, surface, view);
    const double exact = arcChords();
    ASSERT_NEAR(exact, 65 * std::numbers::pi / 2 * 0.8, 10) << "the arc's chords, about a quarter";
    ASSERT_EQ(m.number, 1);
    const tanimal& r = m.animals[0];
    EXPECT_EQ(r.length, std::lround(exact));
    // Whole pixels of each segment, as clicks count them, would lose up to one a segment.
    int truncated = 0;
    for (std::size_t i = 1; i < kArc.size(); ++i)
        truncated += int(std::hypot(kArc[i].x() - kArc[i - 1].x(), kArc[i].y() - kArc[i - 1].y()));
    EXPECT_LT(truncated, r.length);
    EXPECT_DOUBLE_EQ(r.size, std::round(exact / 12 * 100) / 100);
    EXPECT_EQ(QPoint(r.s_x, r.s_y), kArc.front());
    EXPECT_EQ(QPoint(r.e_x, r.e_y), kArc.back());
    EXPECT_EQ(r.detail->method, RecordDetail::Method::SegmentedLine);
    EXPECT_NEAR(r.detail->length, exact, 1e-9);
    EXPECT_EQ(m.anzahl_klicks, 9) << "each point is a click";
    EXPECT_EQ(view.length, QString::number(r.length));
    EXPECT_EQ(view.row(1), QStringLiteral("1|R1|%1|%2").arg(r.length).arg(r.size));
    // Drawn as a series object: the eight segments, a cross-hair at every point, the number.
    std::vector<Line> segments;
    for (const Line& l : surface.lines) {
        if ((l.to - l.from).manhattanLength() > 3)
            segments.push_back(l);
    }
    ASSERT_EQ(segments.size(), 8u);
    EXPECT_EQ(segments.front(), (Line{kArc[0], kArc[1]}));
    EXPECT_EQ(surface.lines.size(), 8u + 9u * 4u);
    ASSERT_EQ(surface.texts.size(), 1u);
    EXPECT_EQ(surface.texts[0].at, kArc.back() + QPoint(5, 5));
    EXPECT_EQ(surface.texts[0].text, QStringLiteral("1"));
    EXPECT_EQ(m.undoName(), QStringLiteral("Segmented Line"));
    m.undo(view);
    EXPECT_EQ(m.number, 0);
    EXPECT_EQ(m.anzahl_klicks, 0);
    m.redo(view);
    EXPECT_EQ(m.animals[0], r);
}

TEST_F(Exact, InTheReducedViewTheSizeComesFromTheExactLengthOfTheScan) {
    m.pictureShown(2.5);
    m.putCalibrationInForce(24);
    m.segmentedLineMeasurement(view);
    m.segmentedLine({{0, 0}, {3, 4}, {3, 14}}, surface, view);  // 15 pixels of the view
    EXPECT_EQ(m.animals[0].length, 15);
    EXPECT_DOUBLE_EQ(m.animals[0].size, std::round(37.5 / 24 * 100) / 100);
    EXPECT_EQ(m.animals[0].detail->path.back(), QPointF(7.5, 35));
    // Fewer than two points is no line.
    m.segmentedLine({{5, 5}}, surface, view);
    EXPECT_EQ(m.number, 1);
}

TEST_F(Exact, ACalibrationFromTheRulerIsExactAndAStepOfItsOwn) {
    m.seriesMeasurement(view);
    m.click(0, 0, surface, view);
    m.click(1000, 0, surface, view);  // 1000 pixels of the scan, before any calibration
    m.putExactCalibrationInForce(94.488, CalibrationKind::Resolution,
                                 QStringLiteral("from its 2400 dpi"),
                                 QStringLiteral("Resolution Calibration"), view);
    EXPECT_EQ(calibrationText(m),
              QStringLiteral("Calibration: 94.488 px/mm of the scan, from its 2400 dpi"));
    EXPECT_EQ(m.animals[0].size, 0) << "records completed before keep their sizes";
    m.click(0, 10, surface, view);
    m.click(1000, 10, surface, view);
    // 1000 / 94.488 = 10.583; the whole 94 px/mm would give 10.64.
    EXPECT_DOUBLE_EQ(m.animals[1].size, 10.58);
    EXPECT_EQ(m.standard.length, 94);

    EXPECT_EQ(m.undoName(), QStringLiteral("Click"));
    m.undo(view);
    m.undo(view);
    EXPECT_EQ(m.undoName(), QStringLiteral("Resolution Calibration"));
    m.undo(view);
    EXPECT_FALSE(m.std) << "the calibration taken back";
    EXPECT_EQ(m.standardExact, 0);
    m.redo(view);
    EXPECT_TRUE(m.std);
    EXPECT_EQ(m.standardExact, 94.488);

    // A ruler's read-out, to the thousandth; a preset chosen later replaces it.
    m.putExactCalibrationInForce(11.9984, CalibrationKind::Ruler,
                                 QStringLiteral("from the ruler (190 ticks, \u00b1 0.02 %)"),
                                 QStringLiteral("Ruler Calibration"), view);
    EXPECT_EQ(calibrationText(m), QStringLiteral("Calibration: 11.998 px/mm of the scan, from the "
                                                 "ruler (190 ticks, \u00b1 0.02 %)"));
    EXPECT_EQ(m.undoName(), QStringLiteral("Ruler Calibration"));
    m.putCalibrationInForce(12, QStringLiteral("Flatbed"));
    EXPECT_EQ(m.standardExact, 0);
    EXPECT_EQ(calibrationText(m),
              QStringLiteral("Calibration: 12 px/mm of the scan, preset Flatbed"));
}

TEST_F(Exact, AutoLengthAndAStandardTakeTheirPlaceBesideIt) {
    m.putExactCalibrationInForce(11.81, CalibrationKind::Resolution,
                                 QStringLiteral("from its 300 dpi"),
                                 QStringLiteral("Resolution Calibration"), view);
    m.pictureShown(2);
    m.autoLengthMeasurement(view);
    RecordDetail found;
    found.length = 118.1;
    m.autoLengthClick(5, 5, {{0, 0}, {59, 0}}, found, surface, view);
    EXPECT_DOUBLE_EQ(m.animals[0].size, 10);
    // A Standard completed replaces it, keeping the references' true mean.
    m.standardMeasurement();
    for (int y : {0, 10, 20}) {
        m.Image1MouseDown(0, y, surface, view);
        m.Image1MouseDown(y == 20 ? 12 : 11, y, surface, view);
    }
    EXPECT_EQ(m.standard.length, 11);
    EXPECT_EQ(m.standardExact, 0);
    EXPECT_DOUBLE_EQ(m.referenceMean, 34.0 / 3);
    EXPECT_EQ(m.standardKind, CalibrationKind::Measured);
}

TEST_F(Exact, AZeroCalibrationFailsAsEveryOtherDoes) {
    m.putExactCalibrationInForce(0, CalibrationKind::Ruler, QString(),
                                 QStringLiteral("Ruler Calibration"), view);
    m.segmentedLineMeasurement(view);
    EXPECT_THROW(m.segmentedLine({{0, 0}, {10, 0}}, surface, view), Error);
}

}  // namespace

namespace {

// Counting makes no record, yet each click counted is kept (where, in full-size pixels, and
// under which label) for the objects export, through undo and redo, until a new measurement.
TEST(Counted, ClicksAreKeptWithTheirPlaceAndLabel) {
    Measurement m;
    RecordingSurface surface;
    RecordingView view;
    m.pictureShown(2);
    m.countingMeasurement(view);
    view.replicate = QStringLiteral("R3");
    m.click(10, 20, surface, view);
    m.click(30, 40, surface, view);
    EXPECT_EQ(m.number, 0);
    EXPECT_EQ(m.counted, (std::vector<CountedClick>{{{20, 40}, QStringLiteral("R3")},
                                                    {{60, 80}, QStringLiteral("R3")}}));
    m.undo(view);
    EXPECT_EQ(m.counted.size(), 1u);
    m.redo(view);
    EXPECT_EQ(m.counted.size(), 2u);
    m.countingMeasurement(view);
    EXPECT_TRUE(m.counted.empty()) << "a new measurement";
    m.seriesMeasurement(view);
    m.click(1, 1, surface, view);
    EXPECT_TRUE(m.counted.empty()) << "only Counting counts";
}

}  // namespace
