// The command line's Measure All on one picture: the objects found, in reading order, as the
// window records them, the sizes asked for in millimetres at the picture's calibration. Expected
// values from the animals drawn.

#include "app/measure_all_engine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/error.h"
#include "support/body_sheet.h"
#include "tests/support/printers.h"

namespace {

// 1600 x 1200 with ten animals of 60 to 240 pixels.
const BodySheet& sheet() {
    static const BodySheet made = [] {
        SheetRecipe recipe;
        recipe.worms = recipe.insects = recipe.ellipses = 3;
        recipe.daphnids = 1;
        recipe.shortest = 60;
        recipe.longest = 240;
        recipe.shortestWorm = 100;
        recipe.seed = 30;
        return makeBodySheet({1600, 1200}, recipe);
    }();
    return made;
}

MeasureAllOptions options() {
    MeasureAllOptions o;
    o.paths = {QStringLiteral("/sheets/a.jpg")};
    return o;
}

RunCalibration preset(double pxPerMm) {
    RunCalibration c;
    c.kind = MeasureAllOptions::Calibration::Preset;
    c.pxPerMm = pxPerMm;
    c.text = QStringLiteral("preset Flatbed");
    return c;
}

TEST(MeasureAllRows, AreTheAnimalsInReadingOrderAsTheWindowRecordsThem) {
    const std::vector<ObjectRow> rows =
        measureAllRows(sheet().picture, QStringLiteral("/sheets/a.jpg"), options(), preset(20));
    ASSERT_EQ(rows.size(), 10u);
    std::vector<int> seen(10, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ObjectRow& r = rows[i];
        EXPECT_EQ(r.number, static_cast<int>(i) + 1);
        EXPECT_EQ(r.method, ObjectMethod::MeasureAll);
        EXPECT_EQ(r.replicate, "R1");
        EXPECT_EQ(r.pxPerMm, 20);
        EXPECT_EQ(r.calibration, "preset Flatbed");
        ASSERT_TRUE(r.lengthPx && r.end);
        EXPECT_EQ(r.picture, "") << "the run names the picture";
        // Along the body from end to end: the middle of the two ends lies on the animal.
        const int a = animalAt(sheet(), r.start);
        ASSERT_GE(a, 0) << "row " << r.number;
        ++seen[static_cast<std::size_t>(a)];
        const SheetAnimal& truth = sheet().animals[static_cast<std::size_t>(a)];
        EXPECT_NEAR(*r.lengthPx, truth.length, truth.tolerance()) << "row " << r.number;
    }
    EXPECT_EQ(seen, std::vector<int>(10, 1));
    // Reading order: no row starts a row of the sheet higher than one before it by more than
    // the tallest animal.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_GT(std::min(rows[i].start.y(), rows[i].end->y()) + 260,
                  std::min(rows[i - 1].start.y(), rows[i - 1].end->y()));
}

// What the objects export and the EcoTaxa vignettes take from each row: the object's area, its
// largest caliper, its box and its centre, from the geometry drawn.
TEST(MeasureAllRows, CarryEachObjectsAreaCaliperBoxAndCentre) {
    struct Drawn {
        BodyShape shape;
        QPointF centre;
        double area, feret;
        QSizeF box;
    };
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const std::vector<Drawn> drawn{
        {BodyShape::ellipse({400, 300}, 200, 60, 0), {400, 300}, M_PI * 100 * 30, 200, {200, 60}},
        {BodyShape::rectangle({1000, 700}, 240, 50, 30),
         {1000, 700},
         240 * 50,
         std::hypot(240, 50),
         {240 * c + 50 * s, 240 * s + 50 * c}},
        {BodyShape::ellipse({500, 900}, 300, 80, 90), {500, 900}, M_PI * 150 * 40, 300, {80, 300}},
    };
    QImage picture = paperPicture(1600, 1200, QImage::Format_RGB888, Ground::Light);
    for (const Drawn& d : drawn)
        paintBody(picture, d.shape, bodyColour(Ground::Light));
    const std::vector<ObjectRow> rows =
        measureAllRows(picture, QStringLiteral("/sheets/b.jpg"), options(), preset(20));
    ASSERT_EQ(rows.size(), drawn.size());
    for (const ObjectRow& r : rows) {
        ASSERT_TRUE(r.outline) << "row " << r.number;
        const ObjectOutline& o = *r.outline;
        const auto d = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) {
            return std::hypot(d.centre.x() - o.centroid.x(), d.centre.y() - o.centroid.y()) < 1;
        });
        ASSERT_NE(d, drawn.end()) << "row " << r.number << " centred on nothing drawn";
        EXPECT_NEAR(o.areaPx, d->area, 0.02 * d->area) << "row " << r.number;
        EXPECT_NEAR(o.feretPx, d->feret, 2) << "row " << r.number;
        EXPECT_NEAR(o.bbox.width(), d->box.width(), 2) << "row " << r.number;
        EXPECT_NEAR(o.bbox.height(), d->box.height(), 2) << "row " << r.number;
        EXPECT_NEAR(o.bbox.center().x() + 0.5, d->centre.x(), 1.5) << "row " << r.number;
        EXPECT_NEAR(o.bbox.center().y() + 0.5, d->centre.y(), 1.5) << "row " << r.number;
    }
}

TEST(MeasureAllRows, LeaveOutWhatIsSmallerOrLargerThanTheMillimetresAskedFor) {
    // 20 px/mm: 5 to 7 mm are 100 to 140 pixels.
    MeasureAllOptions o = options();
    o.minMm = 5;
    o.maxMm = 7;
    const std::vector<ObjectRow> rows =
        measureAllRows(sheet().picture, QStringLiteral("/sheets/a.jpg"), o, preset(20));
    int within = 0, outside = 0;
    for (const SheetAnimal& a : sheet().animals) {
        within += a.length > 100 + a.tolerance() && a.length < 140 - a.tolerance() ? 1 : 0;
        outside += a.length < 100 - a.tolerance() || a.length > 140 + a.tolerance() ? 1 : 0;
    }
    ASSERT_GT(within, 2);
    ASSERT_GT(outside, 2);
    EXPECT_GE(static_cast<int>(rows.size()), within);
    EXPECT_LE(static_cast<int>(rows.size()), 10 - outside);
    for (const ObjectRow& r : rows) {
        EXPECT_GE(*r.lengthPx, 100);
        EXPECT_LE(*r.lengthPx, 140);
    }
}

TEST(MeasureAllRows, WithoutACalibrationAreInPixelsAndMillimetresCannotBeAsked) {
    const std::vector<ObjectRow> rows =
        measureAllRows(sheet().picture, QStringLiteral("/sheets/a.jpg"), options(), {});
    EXPECT_EQ(rows.size(), 10u) << "20 pixels at least: every animal";
    for (const ObjectRow& r : rows) {
        EXPECT_FALSE(r.pxPerMm);
        EXPECT_EQ(r.calibration, "");
    }
    // A ruler not found on the picture leaves it without a calibration.
    MeasureAllOptions o = options();
    o.calibration = MeasureAllOptions::Calibration::Ruler;
    o.minMm = 1;
    RunCalibration none;
    none.kind = MeasureAllOptions::Calibration::Ruler;
    EXPECT_THROW(measureAllRows(sheet().picture, QStringLiteral("/sheets/a.jpg"), o, none), Error);
}

}  // namespace
