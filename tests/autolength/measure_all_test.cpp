#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core/utility.hpp>

#include "autolength/measure_all.h"
#include "bitmap/loaded_pixels.h"
#include "support/body_sheet.h"
#include "tests/support/printers.h"

namespace {

// Which animal of `sheet` each candidate was pressed on: -1 for none.
std::vector<int> pressedAnimals(const BodySheet& sheet, const MeasureAllResult& result) {
    std::vector<int> animal;
    for (const MeasureAllCandidate& c : result.candidates)
        animal.push_back(animalAt(sheet, c.press));
    return animal;
}

// Per kind of animal (touching pairs apart): how many, found, within tolerance, found twice.
struct Tally {
    int animals = 0, found = 0, within = 0, twice = 0;
    double worst = 0;  // the largest error of those found, in per cent
};

std::map<std::string, Tally> tallied(const BodySheet& sheet, const MeasureAllResult& result) {
    const std::vector<int> on = pressedAnimals(sheet, result);
    std::map<std::string, Tally> tally;
    for (std::size_t i = 0; i < sheet.animals.size(); ++i) {
        const SheetAnimal& a = sheet.animals[i];
        Tally& t = tally[a.partner >= 0 ? "touching pair" : animalName(a.kind)];
        ++t.animals;
        int count = 0;
        bool within = false;
        double error = 1e9;
        for (std::size_t k = 0; k < on.size(); ++k) {
            if (on[k] != static_cast<int>(i))
                continue;
            ++count;
            const double length = result.candidates[k].body.midline->length;
            within = within || std::abs(length - a.length) <= a.tolerance();
            error = std::min(error, std::abs(length - a.length) / a.length);
        }
        t.found += count > 0 ? 1 : 0;
        t.within += within ? 1 : 0;
        t.twice += count > 1 ? 1 : 0;
        if (count > 0)
            t.worst = std::max(t.worst, 100 * error);
    }
    return tally;
}

void print(const std::map<std::string, Tally>& tally) {
    std::printf(
        "| Animal | On the sheet | Found | Within tolerance | Found twice | Worst error |\n");
    for (const auto& [kind, t] : tally) {
        // A pair's animals measured as one have no error of their own.
        const std::string worst =
            kind == "touching pair" ? "" : std::to_string(t.worst).substr(0, 4) + " %";
        std::printf("| %s | %d | %d | %d | %d | %s |\n", kind.c_str(), t.animals, t.found, t.within,
                    t.twice, worst.c_str());
    }
}

// 500 animals of the kinds Auto Length measures, 60 copepods, 30 touching pairs, 2000 specks of
// dust, a ruler and a dozen fibres on a sheet of 5200 x 5200 pixels (a quarter of an A4 page at
// 1200 dpi), 0.25 mm at 1200 dpi the minimum size.
struct SheetRun {
    BodySheet sheet;
    MeasureAllResult result;
};

const SheetRun& sheetRun() {
    static const SheetRun run = [] {
        SheetRun r{measureAllTestSheet(), {}};
        MeasureAllSettings options;
        options.minimumSize = 12;
        r.result = measureAll(r.sheet.picture, options);
        return r;
    }();
    return run;
}

TEST(MeasureAllSheet, FindsTheAnimalsEachWithinAutoLengthsTolerance) {
    const SheetRun& run = sheetRun();
    const std::map<std::string, Tally> tally = tallied(run.sheet, run.result);
    print(tally);
    int animals = 0, within = 0;
    for (const char* kind : {"worm", "insect", "daphnid", "ellipse"}) {
        const Tally& t = tally.at(kind);
        EXPECT_EQ(t.animals, 125) << kind;
        EXPECT_EQ(t.twice, 0) << kind;
        animals += t.animals;
        within += t.within;
    }
    EXPECT_GE(within, 0.99 * animals);
    // Copepods: each found once where a press on it measures it, and left out where a press
    // refuses it (the smallest, whose urosome and setae the sheet's 1200 dpi hardly resolve); how
    // well they measure is the press's matter (printed above).
    const std::vector<int> on = pressedAnimals(run.sheet, run.result);
    int pressable = 0;
    for (std::size_t i = 0; i < run.sheet.animals.size(); ++i) {
        const SheetAnimal& a = run.sheet.animals[i];
        if (a.kind != AnimalKind::Copepod || a.partner >= 0)
            continue;
        const bool measured =
            measureBodyLength(run.sheet.picture, a.inside.toPoint(), 0).midline.has_value();
        pressable += measured ? 1 : 0;
        EXPECT_EQ(std::count(on.begin(), on.end(), static_cast<int>(i)), measured ? 1 : 0)
            << "copepod at " << a.inside.x() << ", " << a.inside.y();
    }
    EXPECT_GE(pressable, 45);
    EXPECT_EQ(tally.at("copepod").found, pressable);
    EXPECT_EQ(tally.at("copepod").twice, 0);
}

TEST(MeasureAllSheet, TouchingAnimalsAreFoundAndNeverTwice) {
    // A press cuts most pairs apart: two candidates, each animal measured alone. One that cannot
    // tell the two apart measures them as one: then one candidate lies on the pair, never two on
    // one animal. A pair a press refuses (its contact read as bodies crossing) is left out with
    // the press's reason.
    const SheetRun& run = sheetRun();
    const std::vector<int> on = pressedAnimals(run.sheet, run.result);
    int pairs = 0, split = 0, refused = 0;
    for (std::size_t i = 0; i < run.sheet.animals.size(); ++i) {
        const SheetAnimal& a = run.sheet.animals[i];
        if (a.partner < static_cast<int>(i))
            continue;
        ++pairs;
        const auto onA = std::count(on.begin(), on.end(), static_cast<int>(i));
        const auto onB = std::count(on.begin(), on.end(), a.partner);
        EXPECT_LE(onA, 1);
        EXPECT_LE(onB, 1);
        if (onA + onB == 0) {
            const SheetAnimal& b = run.sheet.animals[static_cast<std::size_t>(a.partner)];
            const BodyLength pressA = measureBodyLength(run.sheet.picture, a.inside.toPoint(), 0);
            const BodyLength pressB = measureBodyLength(run.sheet.picture, b.inside.toPoint(), 0);
            EXPECT_FALSE(pressA.midline || pressB.midline)
                << "pair at " << a.inside.x() << ", " << a.inside.y() << " left out";
            EXPECT_GE(run.result.counts.refused.count(pressA.reason), 1u)
                << qPrintable(pressA.reason);
            ++refused;
            continue;
        }
        // Two candidates on a pair are its two animals, each measured alone, within the
        // tolerance of an animal cut from a touching one (5 % + 2 pixels).
        if (onA + onB < 2)
            continue;
        ++split;
        for (std::size_t k = 0; k < on.size(); ++k) {
            if (on[k] == static_cast<int>(i) || on[k] == a.partner) {
                const SheetAnimal& animal = run.sheet.animals[static_cast<std::size_t>(on[k])];
                EXPECT_NEAR(run.result.candidates[k].body.midline->length, animal.length,
                            0.05 * animal.length + 2)
                    << "pair at " << a.inside.x() << ", " << a.inside.y();
                EXPECT_TRUE(run.result.candidates[k].body.notes & kSplitFromTouching);
            }
        }
    }
    std::printf("%d pairs: %d split, %d refused\n", pairs, split, refused);
    EXPECT_GE(split, 0.9 * pairs);
    EXPECT_LE(refused, 1);
}

TEST(MeasureAllSheet, NoSpeckIsACandidateAndTheDustIsCounted) {
    const SheetRun& run = sheetRun();
    for (const MeasureAllCandidate& c : run.result.candidates) {
        for (const QRectF& speck : run.sheet.dust)
            EXPECT_FALSE(speck.adjusted(-2, -2, 2, 2).contains(c.press))
                << "a candidate on a speck at " << c.press.x() << ", " << c.press.y();
    }
    // The dark specks (four in five) are counted; light ones hardly stand out from the paper.
    EXPECT_GE(run.result.counts.tooSmall, 4 * 2000 / 5);
    EXPECT_LE(run.result.counts.tooSmall, 2000 + 50);
}

TEST(MeasureAllSheet, WhatIsNoAnimalIsLeftOutOrACandidateOfItsOwn) {
    const SheetRun& run = sheetRun();
    const std::vector<int> on = pressedAnimals(run.sheet, run.result);
    // The ruler, whole on the sheet with paper all round it, is measured as a press measures it
    // (for the review to reject); every other candidate lies on an animal or a fibre.
    EXPECT_EQ(run.result.counts.refused.count(QString::fromLatin1(kObjectTooLarge)), 0u);
    int fibres = 0, rulers = 0;
    for (std::size_t k = 0; k < on.size(); ++k) {
        if (on[k] >= 0)
            continue;
        const QPoint p = run.result.candidates[k].press;
        const bool onFibre = std::any_of(run.sheet.fibres.begin(), run.sheet.fibres.end(),
                                         [&](const QRectF& f) { return f.contains(p); });
        const bool onRuler = run.sheet.ruler.contains(p);
        EXPECT_TRUE(onFibre || onRuler)
            << "a candidate on nothing drawn at " << p.x() << ", " << p.y();
        fibres += onFibre ? 1 : 0;
        rulers += onRuler ? 1 : 0;
    }
    EXPECT_EQ(fibres, 12);
    EXPECT_EQ(rulers, 1);
    EXPECT_EQ(run.result.counts.onEdge, 0);
    EXPECT_TRUE(run.result.message.isEmpty());
}

TEST(MeasureAllSheet, EachCandidateIsWhatAPressOnItMeasures) {
    const SheetRun& run = sheetRun();
    const std::vector<int> on = pressedAnimals(run.sheet, run.result);
    int checked = 0;
    for (std::size_t k = 0; k < run.result.candidates.size(); ++k) {
        const MeasureAllCandidate& c = run.result.candidates[k];
        // The press it came from, again: the very same midline.
        const BodyLength again = measureBodyLength(run.sheet.picture, c.press, 0);
        ASSERT_TRUE(again.midline);
        EXPECT_EQ(again.midline->points, c.body.midline->points);
        EXPECT_EQ(again.midline->length, c.body.midline->length);
        EXPECT_EQ(again.window, c.body.window);
        // A user's press in the middle of the animal, as the window's Auto Length makes it (no
        // reach on an object): the same body. (Not so copepods yet: where a press cuts the
        // urosome off depends on where it lands.)
        if (on[k] < 0)
            continue;
        const SheetAnimal& a = run.sheet.animals[static_cast<std::size_t>(on[k])];
        if (a.partner >= 0 || a.kind == AnimalKind::Copepod)
            continue;
        const BodyLength user = measureBodyLength(run.sheet.picture, a.inside.toPoint(), 0);
        ASSERT_TRUE(user.midline) << animalName(a.kind) << " at " << a.inside.x();
        EXPECT_TRUE(sameBody(*user.midline, *c.body.midline))
            << animalName(a.kind) << " at " << a.inside.x() << ", " << a.inside.y();
        EXPECT_NEAR(user.midline->length, c.body.midline->length, 0.005 * a.length + 0.5);
        ++checked;
    }
    EXPECT_GE(checked, 500);
}

TEST(MeasureAllSheet, CandidatesComeInReadingOrder) {
    const std::vector<MeasureAllCandidate>& c = sheetRun().result.candidates;
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.front().row, 0);
    for (std::size_t i = 1; i < c.size(); ++i) {
        EXPECT_LE(c[i - 1].row, c[i].row);
        EXPECT_LE(c[i].row, c[i - 1].row + 1);
        if (c[i - 1].row == c[i].row)
            EXPECT_LE(c[i - 1].box.center().x(), c[i].box.center().x());
        else
            // A new row begins below the middle of the last one's first box.
            EXPECT_GT(c[i].box.center().y(), c[i - 1].box.top());
    }
}

// A press that knows the sheet's geometry: it measures the animal under the pixel alone, along its
// axis from end to end, as a press that tells touching animals apart would.
MeasurePress knowingPress(const BodySheet& sheet) {
    return [&sheet](QPoint pixel) {
        BodyLength b;
        double nearest = 0.5;
        for (const SheetAnimal& a : sheet.animals) {
            const double d = a.shape.distance(pixel);
            if (d < nearest) {
                nearest = d;
                b.midline = BodyMidline{{a.rear, a.front}, QLineF(a.rear, a.front).length()};
            }
        }
        if (!b.midline)
            b.reason = QString::fromLatin1(kNoObjectHere);
        return b;
    };
}

TEST(MeasureAllPairs, APressThatTellsTouchingAnimalsApartGivesEachOneCandidate) {
    SheetRecipe recipe;
    recipe.touchingPairs = 40;
    recipe.shortest = 50;
    recipe.longest = 250;
    recipe.seed = 5;
    const BodySheet sheet = makeBodySheet({3000, 3000}, recipe);
    const MeasureAllResult result = measureAll(sheet.picture, {}, knowingPress(sheet));
    const std::vector<int> on = pressedAnimals(sheet, result);
    for (std::size_t i = 0; i < sheet.animals.size(); ++i)
        EXPECT_EQ(std::count(on.begin(), on.end(), static_cast<int>(i)), 1)
            << "animal " << i << " at " << sheet.animals[i].inside.x() << ", "
            << sheet.animals[i].inside.y();
    EXPECT_EQ(result.candidates.size(), 80u);
}

}  // namespace

namespace {

// A sheet's ground made uneven before or after its animals are drawn.
enum class Unevenness { Vignette, Panel30, Panel60, Dish };

struct GroundCase {
    const char* name;
    Unevenness unevenness;
};

void PrintTo(const GroundCase& c, std::ostream* os) {
    *os << c.name;
}

// Darkens every pixel by `shade` (0 to 1) keeping its grain: a dark panel, the outside of a dish.
template <typename Shade>
void darken(QImage& picture, Shade shade) {
    for (int y = 0; y < picture.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            const double f = shade(x, y);
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<uchar>(std::lround(row[3 * x + c] * f));
        }
    }
}

class UnevenGround : public ::testing::TestWithParam<GroundCase> {};

TEST_P(UnevenGround, EveryAnimalOnThePaperIsFoundAndNothingElse) {
    const QSize size(2400, 2400);
    QImage picture =
        paperPicture(size.width(), size.height(), QImage::Format_RGB888, Ground::Light);
    const double w = size.width(), h = size.height();
    const Unevenness u = GetParam().unevenness;
    // The dark parts first, as a scan shows them; the animals on the paper left.
    if (u == Unevenness::Panel30 || u == Unevenness::Panel60) {
        const double edge = (u == Unevenness::Panel30 ? 0.3 : 0.6) * w;
        darken(picture, [&](int x, int) { return x < edge ? 0.22 : 1.0; });
    } else if (u == Unevenness::Dish) {
        darken(picture, [&](int x, int y) {
            return std::hypot(x - w / 2, y - h / 2) > 0.5 * w ? 0.25 : 1.0;
        });
    }
    SheetRoom room(size);
    room.takeDrawn(picture, QPoint(size.width() - 300, size.height() / 2));
    SheetRecipe recipe;
    recipe.worms = recipe.insects = recipe.ellipses = recipe.daphnids = 10;
    recipe.shortestWorm = 80;
    recipe.longest = 180;
    recipe.seed = 11;
    BodySheet sheet = addToSheet(picture, room, recipe);
    if (u == Unevenness::Vignette) {
        // The scanner's light falling off towards the corners: a third darker there.
        darken(sheet.picture, [&](int x, int y) {
            const double r = std::hypot(x - w / 2, y - h / 2) / std::hypot(w / 2, h / 2);
            return 1 - 0.3 * r * r;
        });
    }

    // Every animal on the paper is found, and nothing else: the dark parts, where they run off the
    // picture, are left out.
    const MeasureAllResult found = measureAll(sheet.picture, {}, knowingPress(sheet));
    const std::vector<int> on = pressedAnimals(sheet, found);
    for (std::size_t i = 0; i < sheet.animals.size(); ++i)
        EXPECT_EQ(std::count(on.begin(), on.end(), static_cast<int>(i)), 1)
            << animalName(sheet.animals[i].kind) << " at " << sheet.animals[i].inside.x() << ", "
            << sheet.animals[i].inside.y();
    EXPECT_EQ(found.candidates.size(), sheet.animals.size());
    EXPECT_EQ(found.counts.refusedCount(), 0);
    if (u != Unevenness::Vignette) {
        EXPECT_GE(found.counts.onEdge, 1);
    }

    // And measured as a press measures them.
    const MeasureAllResult measured = measureAll(sheet.picture);
    const std::map<std::string, Tally> tally = tallied(sheet, measured);
    print(tally);
    // The press takes its background from its own neighbourhood: also beside a panel over more
    // than half of the sheet.
    for (const auto& [kind, t] : tally) {
        EXPECT_EQ(t.found, t.animals) << kind;
        EXPECT_EQ(t.twice, 0) << kind;
        EXPECT_GE(t.within, t.animals - 1) << kind;
    }
    EXPECT_EQ(measured.candidates.size(), sheet.animals.size());
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, UnevenGround,
    ::testing::Values(GroundCase{"Vignette", Unevenness::Vignette},
                      GroundCase{"DarkPanelOver30Percent", Unevenness::Panel30},
                      GroundCase{"DarkPanelOver60Percent", Unevenness::Panel60},
                      GroundCase{"RoundDishWithDarkCorners", Unevenness::Dish}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeasureAllGround, LightAnimalsOnADarkGroundAreFound) {
    SheetRecipe recipe;
    recipe.worms = recipe.insects = recipe.ellipses = 12;
    recipe.shortestWorm = 80;
    recipe.seed = 3;
    recipe.ground = Ground::Dark;
    const BodySheet sheet = makeBodySheet({2000, 2000}, recipe);
    const MeasureAllResult result = measureAll(sheet.picture);
    for (const auto& [kind, t] : tallied(sheet, result)) {
        EXPECT_EQ(t.found, t.animals) << kind;
        EXPECT_GE(t.within, t.animals - 1) << kind;
    }
    ASSERT_EQ(result.candidates.size(), 36u);
    for (const MeasureAllCandidate& c : result.candidates)
        EXPECT_FALSE(c.dark);
}

}  // namespace

namespace {

QImage sheetWith(const std::vector<BodyShape>& shapes, QSize size = {1500, 1500}) {
    QImage picture =
        paperPicture(size.width(), size.height(), QImage::Format_RGB888, Ground::Light);
    for (const BodyShape& s : shapes)
        paintBody(picture, s, bodyColour(Ground::Light));
    return picture;
}

TEST(MeasureAllInput, NoPictureSaysSo) {
    const MeasureAllResult r = measureAll(QImage());
    EXPECT_EQ(r.message, QString::fromLatin1(kNoPicture));
    EXPECT_TRUE(r.candidates.empty());
    EXPECT_FALSE(r.cancelled);
}

TEST(MeasureAllInput, APictureAllPaperOrAllObjectHasNoObjects) {
    QImage dark = paperPicture(1200, 900, QImage::Format_RGB888, Ground::Light);
    paintBody(dark, BodyShape::rectangle({600, 450}, 3000, 3000, 0), bodyColour(Ground::Light));
    for (const QImage& picture :
         {paperPicture(1200, 900, QImage::Format_RGB888, Ground::Light),
          paperPicture(1200, 900, QImage::Format_RGB32, Ground::Dark), dark}) {
        const MeasureAllResult r = measureAll(picture);
        EXPECT_EQ(r.message, QString::fromLatin1(kNoObjectsFound));
        EXPECT_TRUE(r.candidates.empty());
        EXPECT_EQ(r.counts.tooSmall + r.counts.onEdge + r.counts.refusedCount(), 0);
    }
}

TEST(MeasureAllInput, PicturesOfAPixelOrALineHaveNoObjects) {
    for (const QSize size : {QSize(1, 1), QSize(3, 2000), QSize(2000, 2)}) {
        QImage picture(size, QImage::Format_RGB888);
        picture.fill(qRgb(60, 40, 30));
        picture.setPixel(0, 0, qRgb(250, 250, 250));
        const MeasureAllResult r = measureAll(picture);
        EXPECT_TRUE(r.candidates.empty()) << size.width() << " x " << size.height();
        EXPECT_EQ(r.message, QString::fromLatin1(kNoObjectsFound));
    }
}

TEST(MeasureAllInput, AHundredThousandSpecksAreCountedAndNothingElse) {
    // Specks of 2 x 2 pixels, 10 apart: far under the minimum size of 20 pixels.
    QImage picture = paperPicture(3200, 3200, QImage::Format_RGB888, Ground::Light);
    int specks = 0;
    for (int y = 5; y + 2 < 3200 && specks < 100000; y += 10) {
        for (int x = 5; x + 2 < 3200 && specks < 100000; x += 10, ++specks) {
            for (int j = 0; j < 2; ++j)
                std::fill_n(picture.scanLine(y + j) + 3 * x, 6, uchar(50));
        }
    }
    ASSERT_EQ(specks, 100000);
    const MeasureAllResult r = measureAll(picture);
    EXPECT_EQ(r.counts.tooSmall, 100000);
    EXPECT_TRUE(r.candidates.empty());
    EXPECT_EQ(r.message, QString::fromLatin1(kNoObjectsFound));
}

TEST(MeasureAllLeftOut, ShorterThanTheMinimumOrLongerThanTheMaximum) {
    const QImage picture = sheetWith({
        BodyShape::ellipse({200, 200}, 30, 8, 0),      // a box under the minimum: not pressed
        BodyShape::ellipse({500, 200}, 40, 36, 0),     // a box over it, a body under: pressed
        BodyShape::ellipse({800, 200}, 60, 15, 20),    // kept
        BodyShape::ellipse({300, 700}, 150, 40, 100),  // over the maximum
        BodyShape::ellipse({800, 700}, 90, 25, 45),    // kept
    });
    MeasureAllSettings options;
    options.minimumSize = 45;
    options.maximumSize = 120;
    std::atomic<int> presses{0};
    const MeasureAllResult r = measureAll(picture, options, [&](QPoint p) {
        ++presses;
        return measureBodyLength(picture, p, 0);
    });
    ASSERT_EQ(r.candidates.size(), 2u);
    EXPECT_NEAR(r.candidates[0].body.midline->length, 60, 0.01 * 60 + 2);
    EXPECT_NEAR(r.candidates[1].body.midline->length, 90, 0.01 * 90 + 2);
    EXPECT_EQ(r.counts.tooSmall, 2);
    EXPECT_EQ(r.counts.tooLarge, 1);
    EXPECT_EQ(presses.load(), 4);
}

TEST(MeasureAllLeftOut, ObjectsCutByTheEdgeAndObjectsAPressRefuses) {
    BodyShape legOffTheTop = BodyShape::ellipse({1100, 120}, 160, 40, 0);
    legOffTheTop.add(BodyShape::stroke({1100, 120}, {1120, -10}, 4));
    BodyShape crossing = BodyShape::rectangle({750, 900}, 300, 24, 35);
    crossing.add(BodyShape::rectangle({750, 900}, 300, 24, 125));
    const QImage picture = sheetWith({
        BodyShape::ellipse({30, 400}, 200, 40, 0),      // off the left edge
        BodyShape::ellipse({700, 20}, 60, 30, 90),      // off the top edge
        BodyShape::ellipse({1499, 1499}, 80, 30, 45),   // off the corner
        legOffTheTop,                                   // whole, but for a leg
        crossing,                                       // two bars crossing: refused
        BodyShape::rectangle({750, 1300}, 600, 40, 0),  // long, but with paper all round: kept
        BodyShape::ellipse({700, 500}, 100, 30, 0),     // kept
    });
    // Those on the edge are not even pressed.
    std::atomic<int> presses{0};
    const MeasureAllResult r = measureAll(picture, {}, [&](QPoint p) {
        ++presses;
        return measureBodyLength(picture, p, 0);
    });
    EXPECT_EQ(presses.load(), 3);
    ASSERT_EQ(r.candidates.size(), 2u);
    EXPECT_NEAR(r.candidates[0].body.midline->length, 100, 3);
    EXPECT_NEAR(r.candidates[1].body.midline->length, 600, 0.01 * 600 + 2);
    EXPECT_EQ(r.counts.onEdge, 4);
    EXPECT_EQ(r.counts.refused.size(), 1u);
    EXPECT_EQ(r.counts.refused.at(QString::fromLatin1(kObjectsCross)), 1);
    EXPECT_TRUE(r.message.isEmpty());
}

// A sheet of 60 animals for the tests of how measureAll runs.
const BodySheet& smallSheet() {
    static const BodySheet sheet = [] {
        SheetRecipe recipe;
        recipe.worms = recipe.insects = recipe.ellipses = 20;
        recipe.shortestWorm = 80;
        recipe.seed = 9;
        return makeBodySheet({2400, 2400}, recipe);
    }();
    return sheet;
}

void expectSameCandidates(const MeasureAllResult& a, const MeasureAllResult& b) {
    ASSERT_EQ(a.candidates.size(), b.candidates.size());
    for (std::size_t i = 0; i < a.candidates.size(); ++i) {
        EXPECT_EQ(a.candidates[i].press, b.candidates[i].press);
        EXPECT_EQ(a.candidates[i].body.midline->points, b.candidates[i].body.midline->points);
        EXPECT_EQ(a.candidates[i].box, b.candidates[i].box);
        EXPECT_EQ(a.candidates[i].row, b.candidates[i].row);
    }
}

TEST(MeasureAllRun, TheSameWhateverTheThreads) {
    MeasureAllSettings one;
    one.threads = 1;
    MeasureAllSettings many;
    many.threads = 7;
    const MeasureAllResult a = measureAll(smallSheet().picture, one);
    EXPECT_EQ(a.candidates.size(), 60u);
    expectSameCandidates(a, measureAll(smallSheet().picture, many));
}

TEST(MeasureAllRun, ProgressGrowsToTheEndOnTheCallingThread) {
    std::vector<double> seen;
    bool elsewhere = false;
    const auto caller = std::this_thread::get_id();
    MeasureAllSettings options;
    options.threads = 2;
    options.progress = [&](double done) {
        seen.push_back(done);
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
    };
    // Slow presses, so that the progress is reported while they run.
    const QImage& picture = smallSheet().picture;
    measureAll(picture, options, [&](QPoint p) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        return measureBodyLength(picture, p, 0);
    });
    ASSERT_GE(seen.size(), 4u);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 1);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Reported while the presses ran, not only at the end.
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](double d) { return d > 0.3 && d < 0.9; }),
              1);
}

TEST(MeasureAllRun, OpenCvWorksOnTheCallingThreadBeforeItsThreadsStart) {
    // A press makes OpenCV work on its calling thread, process-wide; made by the first press on
    // one of measureAll's threads while the others blur in OpenCV's parallel loops, it crashed
    // the loops' thread pool. (CTest runs each test in a process of its own: here nothing has
    // pressed before.)
    const QImage picture = sheetWith({BodyShape::ellipse({700, 700}, 200, 60, 0)});
    int threadsAtStart = -1;
    MeasureAllSettings options;
    options.progress = [&](double done) {
        if (threadsAtStart < 0 && done == 0)
            threadsAtStart = cv::getNumThreads();
    };
    EXPECT_EQ(measureAll(picture, options).candidates.size(), 1u);
    EXPECT_EQ(threadsAtStart, 1);
}

TEST(MeasureAllRun, CancelStopsThePressesAndLeavesNothing) {
    const QImage& picture = smallSheet().picture;
    std::atomic<bool> cancel{false};
    std::atomic<int> afterCancel{0};
    MeasureAllSettings options;
    options.threads = 3;
    options.cancel = &cancel;
    options.progress = [&](double done) {
        if (done > 0.5)
            cancel = true;
    };
    const MeasureAllResult r = measureAll(picture, options, [&](QPoint p) {
        afterCancel += cancel.load() ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        return measureBodyLength(picture, p, 0);
    });
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.candidates.empty());
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.counts.tooSmall + r.counts.onEdge + r.counts.refusedCount(), 0);
    // Only presses that had passed their last look at the flag when it was set.
    EXPECT_LE(afterCancel.load(), options.threads);

    cancel = true;
    options.progress = nullptr;
    EXPECT_TRUE(measureAll(picture, options).cancelled);
}

TEST(MeasureAllRun, OnAThreadOfItsOwnWhilePressesGoOn) {
    // As the image window would run it: on a worker thread, the user-interface thread pressing on
    // the same picture meanwhile.
    const QImage& picture = smallSheet().picture;
    const MeasureAllResult alone = measureAll(picture);
    MeasureAllResult onWorker;
    std::thread worker([&] { onWorker = measureAll(picture); });
    for (int i = 0; i < 40; ++i) {
        const SheetAnimal& a = smallSheet().animals[static_cast<std::size_t>(i)];
        EXPECT_TRUE(measureBodyLength(picture, a.inside.toPoint(), 5).midline);
    }
    worker.join();
    expectSameCandidates(alone, onWorker);
}

TEST(MeasureAllRun, AnAnimalAlonePressedOnce) {
    // Its midline explains the body, legs and antennae are too thin to be pressed again.
    std::atomic<int> presses{0};
    const QImage& picture = smallSheet().picture;
    const MeasureAllResult r = measureAll(picture, {}, [&](QPoint p) {
        ++presses;
        return measureBodyLength(picture, p, 0);
    });
    EXPECT_EQ(r.candidates.size(), 60u);
    EXPECT_EQ(presses.load(), 60);
}

TEST(MeasureAllRun, CancelStopsAnObjectsPressesToo) {
    // A press that explains little of the object leaves more to press, until the cancel.
    const QImage picture = sheetWith({BodyShape::ellipse({700, 700}, 600, 200, 0)});
    const auto explainingLittle = [](QPoint p) {
        BodyLength b;
        b.midline = BodyMidline{{QPointF(p), QPointF(p) + QPointF(1, 0)}, 1};
        return b;
    };
    std::atomic<bool> cancel{false};
    std::atomic<int> presses{0};
    MeasureAllSettings options;
    options.cancel = &cancel;
    const MeasureAllResult r = measureAll(picture, options, [&](QPoint p) {
        ++presses;
        cancel = true;
        return explainingLittle(p);
    });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(presses.load(), 1);
    // Without the cancel it goes on pressing what is left, but not for ever.
    presses = 0;
    measureAll(picture, {}, [&](QPoint p) {
        ++presses;
        return explainingLittle(p);
    });
    EXPECT_GT(presses.load(), 1);
    EXPECT_LE(presses.load(), 12);
}

TEST(MeasureAllRun, ThePictureIsOnlyReadAndStaysShared) {
    const QImage picture = smallSheet().picture;
    const qint64 key = picture.cacheKey();
    EXPECT_FALSE(measureAll(picture).candidates.empty());
    EXPECT_EQ(picture.constBits(), smallSheet().picture.constBits());
    EXPECT_EQ(picture.cacheKey(), key);
}

TEST(MeasureAllRun, OtherFormatsGiveTheSameObjects) {
    const QImage& rgb888 = smallSheet().picture;
    const MeasureAllResult a = measureAll(rgb888);
    expectSameCandidates(a, measureAll(rgb888.convertToFormat(QImage::Format_RGB32)));
    for (QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB16}) {
        const MeasureAllResult b = measureAll(rgb888.convertToFormat(format));
        ASSERT_EQ(b.candidates.size(), a.candidates.size()) << "format " << format;
        // RGB16 keeps 5 or 6 bits a channel: levels a few apart move a small body's outline, and
        // with it where a leg's root is cut, by a pixel or two (a 40-pixel insect: 37.8 and 39.4).
        const double pixels = format == QImage::Format_RGB16 ? 2 : 1;
        for (std::size_t i = 0; i < a.candidates.size(); ++i)
            EXPECT_NEAR(b.candidates[i].body.midline->length, a.candidates[i].body.midline->length,
                        0.01 * a.candidates[i].body.midline->length + pixels)
                << "format " << format;
    }
}

TEST(MeasureAllRun, MarksDrawnIntoThePictureSinceAreNeitherFoundNorMeasured) {
    // What Full Size draws into the picture: records' midlines and numbers, click lines across
    // animals, cross-hairs, on a third of the sheet's animals and on the paper beside them.
    const BodySheet& sheet = smallSheet();
    QImage marked = sheet.picture.copy();
    {
        QPainter painter(&marked);
        for (std::size_t i = 0; i < sheet.animals.size(); i += 3) {
            const SheetAnimal& a = sheet.animals[i];
            painter.setPen(QPen(Qt::white, 2));
            painter.drawLine(a.rear, a.front);
            painter.fillRect(QRectF(a.front + QPointF(4, -6), QSizeF(14, 12)), Qt::white);
            painter.setPen(QPen(Qt::black, 1));
            const QPointF across = QPointF(-(a.front - a.rear).y(), (a.front - a.rear).x()) * 0.6;
            painter.drawLine(a.inside - across, a.inside + across);
            painter.drawLine(a.inside + QPointF(-40, 30), a.inside + QPointF(40, 30));
            painter.drawLine(a.inside + QPointF(0, 10), a.inside + QPointF(0, 60));
        }
        // A line on the bare paper: an object where the marks are read as they are.
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(QPointF(30, 2380), QPointF(200, 2380));
    }
    LoadedPixels loaded;
    loaded.keepBeforeReplacing(sheet.picture, marked);
    ASSERT_FALSE(loaded.empty());
    ASSERT_FALSE(loaded.full());

    const MeasureAllResult before = measureAll(sheet.picture);
    MeasureAllSettings options;
    options.asLoaded = &loaded;
    const MeasureAllResult after = measureAll(marked, options);
    EXPECT_EQ(after.candidates.size(), 60u);
    expectSameCandidates(before, after);
    for (std::size_t i = 0; i < std::min(before.candidates.size(), after.candidates.size()); ++i)
        EXPECT_EQ(before.candidates[i].body.midline->length,
                  after.candidates[i].body.midline->length);
    EXPECT_EQ(after.counts.tooSmall, before.counts.tooSmall);
    EXPECT_EQ(after.counts.onEdge, before.counts.onEdge);
    EXPECT_EQ(after.counts.refused, before.counts.refused);

    // Read as they are, the marks are found and measured.
    const MeasureAllResult asDrawn = measureAll(marked);
    int changed = std::abs(static_cast<int>(asDrawn.candidates.size()) - 60);
    for (std::size_t i = 0; i < std::min<std::size_t>(60, asDrawn.candidates.size()); ++i)
        changed +=
            asDrawn.candidates[i].body.midline->points != before.candidates[i].body.midline->points
                ? 1
                : 0;
    EXPECT_GT(changed, 10);
}

TEST(MeasureAllPairs, OneBodyFoundFromTwoObjectsIsOneCandidate) {
    // Two objects that a press measures as one body (joined where it sees more of the faint
    // part between them): the press on the one read first stays.
    const QImage picture = sheetWith(
        {BodyShape::ellipse({400, 500}, 120, 30, 0), BodyShape::ellipse({560, 500}, 120, 30, 0)});
    const MeasureAllResult r = measureAll(picture, {}, [](QPoint p) {
        BodyLength b;
        if (p.y() > 480 && p.y() < 520 && p.x() > 330 && p.x() < 630)
            b.midline = BodyMidline{{{340, 500}, {620, 500}}, 280};
        else
            b.reason = QString::fromLatin1(kNoObjectHere);
        return b;
    });
    ASSERT_EQ(r.candidates.size(), 1u);
    EXPECT_LT(r.candidates[0].press.x(), 480);
    EXPECT_EQ(r.counts.sameObject, 1);
}

struct SameBodyCase {
    const char* name;
    std::vector<QPointF> other;  // against a straight midline from (100, 100) to (200, 100)
    double halfWidth;            // of the body
    bool same;
};

void PrintTo(const SameBodyCase& c, std::ostream* os) {
    *os << c.name;
}

class SameBody : public ::testing::TestWithParam<SameBodyCase> {};

TEST_P(SameBody, MidlinesOfOneBodyLieAlongEachOther) {
    const auto midline = [](std::vector<QPointF> points) {
        BodyMidline m{points, 0};
        for (std::size_t i = 1; i < points.size(); ++i)
            m.length += QLineF(points[i - 1], points[i]).length();
        return m;
    };
    const BodyMidline straight = midline({{100, 100}, {200, 100}});
    const BodyMidline other = midline(GetParam().other);
    EXPECT_EQ(sameBody(straight, other, GetParam().halfWidth), GetParam().same);
    EXPECT_EQ(sameBody(other, straight, GetParam().halfWidth), GetParam().same);
}

// The tolerance for bodies of 100 pixels and more: 4 pixels, or the body's half width if less.
constexpr double kWide = 20, kSlender = 2.5;
INSTANTIATE_TEST_SUITE_P(
    Midlines, SameBody,
    ::testing::Values(
        SameBodyCase{"Itself", {{100, 100}, {200, 100}}, kWide, true},
        SameBodyCase{"TheOtherWayRound", {{200, 100}, {100, 100}}, kWide, true},
        SameBodyCase{"MorePointsAlongIt", {{99, 100}, {150, 101}, {201, 100}}, kWide, true},
        SameBodyCase{"ThreePixelsAside", {{100, 103}, {200, 103}}, kWide, true},
        SameBodyCase{"ThreePixelsAsideASlenderBody", {{100, 103}, {200, 103}}, kSlender, false},
        SameBodyCase{"ABodyBesideIt", {{100, 110}, {200, 110}}, kWide, false},
        // One press took the body along another way at one end, or only a part of it.
        SameBodyCase{"BentAwayAtOneEnd", {{100, 100}, {170, 100}, {200, 130}}, kWide, true},
        SameBodyCase{"ItsFrontHalf", {{150, 100}, {200, 100}}, kWide, true},
        SameBodyCase{"AlongAThirdThenAway", {{170, 100}, {200, 100}, {200, 160}}, kWide, false},
        SameBodyCase{"CrossingItsMiddle", {{150, 50}, {150, 150}}, kWide, false},
        SameBodyCase{"EndToEndBehindIt", {{200, 100}, {300, 100}}, kWide, false},
        SameBodyCase{"FarAway", {{1100, 100}, {1200, 100}}, kWide, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
