// The rows of the objects export made from a measurement: every completed record with how and
// where it was measured and the calibration it was measured under, then the clicks counted.

#include <gtest/gtest.h>

#include "files/record_rows.h"
#include "measurement/measurement.h"
#include "tests/support/printers.h"
#include "tests/support/recording_surface.h"
#include "tests/support/recording_view.h"

namespace {

// A click counted is a row of its own with its place and label, and no length.
TEST(RecordRows, ACountedClickHasNoLength) {
    Measurement m;
    RecordingSurface surface;
    RecordingView view;
    m.pictureLoaded();
    // The picture is shown at a scale of 2, so positions in the rows are twice the clicked ones:
    // the click at 9, 8 is stored as 18, 16.
    m.pictureShown(2);
    m.putCalibrationInForce(24, QStringLiteral("Flatbed 600 dpi"));
    m.countingMeasurement(view);
    view.replicate = QStringLiteral("R4");
    m.click(7, 8, surface, view);
    m.click(9, 8, surface, view);
    const std::vector<ObjectRow> rows =
        objectRows(m, QStringLiteral("scan.jpg"), QDate(2026, 12, 25));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].method, ObjectMethod::Counting);
    EXPECT_EQ(rows[1].number, 2);
    EXPECT_EQ(rows[1].replicate, QStringLiteral("R4"));
    EXPECT_EQ(rows[1].start, QPointF(18, 16));
    EXPECT_FALSE(rows[1].end);
    EXPECT_FALSE(rows[1].lengthPx);
    // A calibration is in force, but a click has no length to convert, so the row does not carry
    // the scale.
    EXPECT_FALSE(rows[1].pxPerMm);
    EXPECT_EQ(rows[1].picture, QStringLiteral("scan.jpg"));
    EXPECT_EQ(rows[1].date, QDate(2026, 12, 25));
}

// Two lines are measured with a change of preset in between. Each row must report the scale that
// was in force when its own line was completed, not the latest one.
TEST(RecordRows, CarryTheirOwnCalibrationAndOutline) {
    Measurement m;
    RecordingSurface surface;
    RecordingView view;
    m.pictureLoaded();
    m.pictureShown(2);
    m.putCalibrationInForce(24, QStringLiteral("Flatbed 600 dpi"));
    m.seriesMeasurement(view);
    view.replicate = QStringLiteral("R2");
    m.click(10, 10, surface, view);
    // Completes the first record. Doubled, the ends are 20, 20 and 26, 28, which are 6 and 8
    // apart: a length of 10.
    m.click(13, 14, surface, view);
    m.putCalibrationInForce(12, QStringLiteral("Flatbed 300 dpi"));  // after the first record
    m.click(0, 0, surface, view);
    m.click(0, 30, surface, view);

    const std::vector<ObjectRow> rows = objectRows(m, QStringLiteral("a.jpg"), QDate());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[0].replicate, QStringLiteral("R2"));
    EXPECT_EQ(rows[0].method, ObjectMethod::Series);
    EXPECT_EQ(rows[0].start, QPointF(20, 20));
    EXPECT_EQ(rows[0].end, QPointF(26, 28));
    EXPECT_DOUBLE_EQ(*rows[0].lengthPx, 10);
    EXPECT_DOUBLE_EQ(*rows[0].pxPerMm, 24) << "measured under the first preset";
    // The row puts "preset " before the name that was given with the calibration.
    EXPECT_EQ(rows[0].calibration, QStringLiteral("preset Flatbed 600 dpi"));
    EXPECT_DOUBLE_EQ(*rows[1].pxPerMm, 12);
    EXPECT_EQ(rows[1].number, 2);
    EXPECT_FALSE(rows[1].outline);
}

TEST(RecordRows, AnObjectFoundKeepsItsOutline) {
    Measurement m;
    RecordingSurface surface;
    RecordingView view;
    m.pictureLoaded();
    m.autoLengthMeasurement(view);
    // The figures fit together: the path is 30 + 85.4 = 115.4 long, the corners of the outline are
    // 114.02 apart at most, and its box is 71 by 91 because QRect counts both edge pixels.
    RecordDetail found;
    found.path = {{100, 50}, {130, 50}, {160, 130}};
    found.press = {130, 90};
    found.length = 115.4;
    found.outline = {{95, 45}, {165, 45}, {165, 135}, {95, 135}};
    found.area = 2100;
    found.feret = 114.02;
    found.bounds = QRect(95, 45, 71, 91);
    found.centroid = {130.5, 90.25};
    m.autoLengthClick(130, 90, {{100, 50}, {160, 130}}, found, surface, view);
    const std::vector<ObjectRow> rows = objectRows(m, QStringLiteral("a.jpg"), QDate());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].method, ObjectMethod::Auto);
    EXPECT_EQ(rows[0].start, QPointF(100, 50));
    EXPECT_EQ(rows[0].end, QPointF(160, 130));
    // The length is the one along the bent path. The straight distance between the two ends would
    // be 100, so a length recomputed from start and end would fail here.
    EXPECT_DOUBLE_EQ(*rows[0].lengthPx, 115.4);
    EXPECT_FALSE(rows[0].pxPerMm) << "no calibration in force";
    // Asserted because the next check dereferences it. The row keeps the outline's area, Feret
    // diameter, box and centroid, not its corner points.
    ASSERT_TRUE(rows[0].outline);
    EXPECT_EQ(*rows[0].outline,
              (ObjectOutline{2100, 114.02, QRect(95, 45, 71, 91), {130.5, 90.25}}));
}

}  // namespace
