#include <gtest/gtest.h>

#include <QObject>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "measurement/history.h"
#include "measurement/measurement.h"
#include "platform/error.h"
#include "tests/support/printers.h"
#include "tests/support/recording_surface.h"
#include "tests/support/recording_view.h"

namespace {

std::string describe(const MeasurementState& s) {
    std::ostringstream out;
    out << "mklick " << s.mklick << ", number " << s.number << ", messserie " << s.messserie
        << ", counting " << s.counting << ", size " << s.size << ", mouse (" << s.mousex << ", "
        << s.mousey << "), old (" << s.mousex_old << ", " << s.mousey_old << "), anzahl_klicks "
        << s.anzahl_klicks << ", new " << s.new_ << ", laenge " << s.laenge << ", std " << s.std
        << ", getstand " << s.getstand << ", standard " << s.standard << ", animals:";
    for (const tanimal& a : s.animals)
        out << ' ' << a;
    return out.str();
}

std::string describe(const RecordingView::Shown& v) {
    std::ostringstream out;
    out << "readouts " << v.readouts << " [" << v.x.toStdString() << "] [" << v.y.toStdString()
        << "] [" << v.count.toStdString() << "] [" << v.length.toStdString() << "] rows "
        << v.rowCount << ':';
    for (const auto& [at, text] : v.cells)
        out << " (" << at.first << ',' << at.second << ")=" << text.toStdString();
    return out.str();
}

// What the measurement and the data view hold at one moment.
struct Moment {
    MeasurementState state;
    RecordingView::Shown shown;
};

struct Scenario {
    const char* name;
    // Puts the measurement and the view where the clicks begin.
    std::function<void(Measurement&, RecordingView&)> setUp;
    std::vector<std::pair<int, int>> clicks;
    int messages;  // shown by the clicks
};

class UndoRedo : public ::testing::TestWithParam<Scenario> {
protected:
    UndoRedo() {
        m.size = 10;
        m.new_ = true;
    }
    Moment now() const { return {m, view.now()}; }
    void expectAt(const Moment& expected, const std::string& when) const {
        EXPECT_TRUE(m == expected.state) << when << "\n  is       " << describe(m)
                                         << "\n  expected " << describe(expected.state);
        EXPECT_TRUE(view.now() == expected.shown) << when << "\n  shows    " << describe(view.now())
                                                  << "\n  expected " << describe(expected.shown);
    }

    Measurement m;
    RecordingSurface surface;
    RecordingView view;
};

// N clicks, then every one taken back, then every one done again: after each step the
// measurement and the view are exactly as they were after that click (or before the first).
TEST_P(UndoRedo, EveryStepBackAndForthIsAMomentThatWas) {
    const Scenario& s = GetParam();
    s.setUp(m, view);
    std::vector<Moment> moments{now()};
    for (const auto& [x, y] : s.clicks) {
        m.click(x, y, surface, view);
        moments.push_back(now());
    }
    ASSERT_EQ(static_cast<int>(view.messages.size()), s.messages);
    const std::size_t n = s.clicks.size();
    EXPECT_FALSE(m.canRedo());
    m.redo(view);  // nothing to do again at the end
    expectAt(moments[n], "redo at the end");

    for (std::size_t k = n; k > 0; --k) {
        ASSERT_TRUE(m.canUndo());
        m.undo(view);
        expectAt(moments[k - 1], "after undoing click " + std::to_string(k));
    }
    EXPECT_FALSE(m.canUndo());
    m.undo(view);  // nothing to take back at the start
    expectAt(moments[0], "undo at the start");
    EXPECT_EQ(static_cast<int>(view.messages.size()), s.messages) << "undo shows no message";

    for (std::size_t k = 1; k <= n; ++k) {
        ASSERT_TRUE(m.canRedo());
        m.redo(view);
        expectAt(moments[k], "after redoing click " + std::to_string(k));
    }
    EXPECT_FALSE(m.canRedo());
    // A calibration done again announces itself again.
    EXPECT_EQ(static_cast<int>(view.messages.size()), 2 * s.messages);

    // Each step swaps what it changed with what is there: back and forth once more, alike.
    for (std::size_t k = n; k > 0; --k) {
        m.undo(view);
        expectAt(moments[k - 1], "after undoing click " + std::to_string(k) + " again");
    }
    for (std::size_t k = 1; k <= n; ++k) {
        m.redo(view);
        expectAt(moments[k], "after redoing click " + std::to_string(k) + " again");
    }
    EXPECT_EQ(static_cast<int>(view.messages.size()), 3 * s.messages);
}

void seriesAfterLoad(Measurement& m, RecordingView& view) {
    m.pictureLoaded();
    m.seriesMeasurement(view);
}

// Five records of an earlier measurement, whose table rows the new one's first record cuts.
void seriesAfterFiveRecords(Measurement& m, RecordingView& view) {
    RecordingSurface scratch;
    seriesAfterLoad(m, view);
    for (int i = 0; i < 10; ++i)
        m.Image1MouseDown(3 * i, 40 + i, scratch, view);
    m.seriesMeasurement(view);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, UndoRedo,
    ::testing::Values(
        Scenario{"SeriesPhaseOne",
                 seriesAfterLoad,
                 {{10, 10}, {40, 50}, {60, 10}, {60, 90}, {5, 5}, {105, 6}},
                 0},
        Scenario{"SeriesPhaseZero",
                 [](Measurement& m, RecordingView& view) {
                     m.seriesMeasurement(view);  // the phase at 0, as at start-up
                 },
                 {{10, 10}, {40, 50}, {60, 10}, {60, 90}, {5, 5}},
                 0},
        Scenario{
            "SeriesCuttingAnEarlierTable", seriesAfterFiveRecords, {{7, 7}, {27, 7}, {30, 30}}, 0},
        Scenario{"Single",
                 [](Measurement& m, RecordingView& view) {
                     m.pictureLoaded();
                     m.singleMeasurement(false, nullptr, view);
                 },
                 {{10, 10}, {13, 14}, {13, 30}, {0, 30}},
                 0},
        Scenario{"StandardAcrossTheCalibration",
                 [](Measurement& m, RecordingView&) {
                     m.pictureLoaded();
                     m.standardMeasurement();
                 },
                 {{0, 0}, {10, 0}, {0, 20}, {11, 20}, {0, 40}, {11, 40}, {0, 60}, {22, 60}},
                 1},
        Scenario{"Counting",
                 [](Measurement& m, RecordingView& view) {
                     m.pictureLoaded();
                     m.countingMeasurement(view);
                 },
                 {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

class History : public ::testing::Test {
protected:
    History() {
        m.size = 10;
        m.pictureLoaded();
        m.seriesMeasurement(view);
    }
    void click(int x, int y) { m.click(x, y, surface, view); }

    Measurement m;
    RecordingSurface surface;
    RecordingView view;
};

TEST_F(History, ANewClickClearsWhatCouldBeDoneAgain) {
    click(0, 0);
    click(30, 40);
    m.undo(view);
    ASSERT_TRUE(m.canRedo());
    click(0, 7);  // the right end instead
    EXPECT_FALSE(m.canRedo());
    ASSERT_EQ(m.number, 1);
    EXPECT_EQ(m.animals[0].length, 7);
    EXPECT_EQ(view.row(1), "1|R1|7|0");
    EXPECT_EQ(m.history().steps(), 2u);
}

// Settings and a calibration chosen after a click belong to no click: taking it back keeps them.
TEST_F(History, TakingBackAClickKeepsWhatWasSetSince) {
    click(0, 0);
    click(0, 48);
    m.setCursorSize(25);
    m.putCalibrationInForce(24);
    m.undo(view);
    EXPECT_EQ(m.size, 25);
    EXPECT_TRUE(m.std);
    EXPECT_EQ(m.standard.length, 24);
    EXPECT_EQ(m.number, 0);
    m.redo(view);
    EXPECT_EQ(m.number, 1);
    EXPECT_EQ(m.animals[0].size, 0);  // done again as it was done: without millimetres
}

// The calibration a click completed goes back with it, even over a preset chosen since.
TEST_F(History, TakingBackTheCalibratingClickRestoresTheReferenceMeasurement) {
    m.putCalibrationInForce(4);
    m.standardMeasurement();
    for (int y : {0, 20, 40}) {
        click(0, y);
        click(10 + y / 20, y);
    }
    ASSERT_EQ(view.messages, std::vector<QString>{"1 mm equals 11 pixels"});
    ASSERT_FALSE(m.getstand);
    m.putCalibrationInForce(30);
    m.undo(view);
    EXPECT_TRUE(m.getstand);
    EXPECT_TRUE(m.std);
    EXPECT_EQ(m.standard.length, 4);
    EXPECT_EQ(m.number, 2);
    ASSERT_EQ(m.animals.size(), 2u);
    EXPECT_EQ(m.animals[1].length, 11);
    m.redo(view);
    EXPECT_EQ(m.standard.length, 11);
    EXPECT_FALSE(m.getstand);
    EXPECT_EQ(view.messages.size(), 2u);
}

// A click that fails half way is kept with what it changed, and taken back like any other.
TEST_F(History, AFailedClickIsKeptWithWhatItChanged) {
    m.putCalibrationInForce(0);
    click(10, 10);
    const MeasurementState before = m;
    const RecordingView::Shown shown = view.now();
    EXPECT_THROW(click(10, 30), Error);
    ASSERT_EQ(m.number, 1);
    ASSERT_TRUE(m.canUndo());
    m.undo(view);
    EXPECT_TRUE(m == before) << describe(m);
    EXPECT_TRUE(view.now() == shown);
    m.redo(view);
    EXPECT_EQ(m.number, 1);
    EXPECT_EQ(m.animals[0].length, 20);
}

// Every click, undo and redo tells the listeners; one that is gone is not called.
TEST_F(History, ListenersAreToldOfEveryChangeUntilTheyAreGone) {
    int told = 0;
    auto listener = std::make_unique<QObject>();
    QObject::connect(&m, &Measurement::changed, listener.get(), [&] { ++told; });
    click(0, 0);
    EXPECT_EQ(told, 1);
    m.undo(view);
    EXPECT_EQ(told, 2);
    m.redo(view);
    EXPECT_EQ(told, 3);
    m.redo(view);  // nothing to do again: nothing changed
    EXPECT_EQ(told, 3);
    listener.reset();
    click(0, 9);
    EXPECT_EQ(told, 3);
}

// What happened decides whether a new history begins: each of these leaves nothing to take back
// or do again, and says so.
struct NewHistoryCase {
    const char* name;
    std::function<void(Measurement&, RecordingView&)> happen;
};

class NewHistory : public ::testing::TestWithParam<NewHistoryCase> {};

TEST_P(NewHistory, LeavesNothingToUndoOrRedo) {
    Measurement m;
    RecordingSurface surface;
    RecordingView view;
    m.pictureLoaded();
    m.seriesMeasurement(view);
    for (int x : {0, 10, 20})
        m.click(x, 5, surface, view);
    m.undo(view);
    ASSERT_TRUE(m.canUndo());
    ASSERT_TRUE(m.canRedo());
    int told = 0;
    QObject listener;
    QObject::connect(&m, &Measurement::changed, &listener, [&] { ++told; });
    GetParam().happen(m, view);
    EXPECT_FALSE(m.canUndo());
    EXPECT_FALSE(m.canRedo());
    EXPECT_EQ(m.history().steps(), 0u);
    EXPECT_GE(told, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Events, NewHistory,
    ::testing::Values(
        NewHistoryCase{"PictureChosen", [](Measurement& m, RecordingView&) { m.pictureLoaded(); }},
        NewHistoryCase{"PictureShown", [](Measurement& m, RecordingView&) { m.pictureShown(); }},
        NewHistoryCase{"PictureStamped",
                       [](Measurement& m, RecordingView&) { m.pictureStamped(); }},
        NewHistoryCase{"Single", [](Measurement& m,
                                    RecordingView& v) { m.singleMeasurement(false, nullptr, v); }},
        NewHistoryCase{"Series", [](Measurement& m, RecordingView& v) { m.seriesMeasurement(v); }},
        NewHistoryCase{"Standard", [](Measurement& m, RecordingView&) { m.standardMeasurement(); }},
        NewHistoryCase{"Counting",
                       [](Measurement& m, RecordingView& v) { m.countingMeasurement(v); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A calibration chosen or the cursor size changed is no new history.
TEST_F(History, SettingsLeaveTheHistoryAlone) {
    click(0, 0);
    click(0, 9);
    m.setCursorSize(4);
    m.putCalibrationInForce(12);
    m.switchCalibrationOff();
    m.beginNewLine();
    EXPECT_EQ(m.history().steps(), 2u);
    EXPECT_TRUE(m.canUndo());
}

// A drawing change of a given size, for weighing the history.
class HeavyChange : public DrawingChange {
public:
    explicit HeavyChange(std::size_t bytes) : bytes_(bytes) {}
    void takeOff() override {}
    void putBack() override {}
    std::size_t bytes() const override { return bytes_; }

private:
    std::size_t bytes_;
};

class HeavySurface : public RecordingSurface {
public:
    explicit HeavySurface(std::size_t bytes) : bytes_(bytes) {}
    std::unique_ptr<DrawingChange> takeKept() override {
        return std::make_unique<HeavyChange>(bytes_);
    }

private:
    std::size_t bytes_;
};

// The history holds at most 256 MiB: past it the oldest clicks go first, and undo ends where
// the kept ones end.
TEST(HistoryBudget, TheOldestStepsGoOnceTheyHoldMoreThan256MiB) {
    constexpr std::size_t MiB = std::size_t(1) << 20;
    Measurement m;
    ASSERT_EQ(m.history().budgetBytes(), 256 * MiB);
    HeavySurface surface(60 * MiB);
    RecordingView view;
    m.pictureLoaded();
    m.seriesMeasurement(view);
    for (int i = 0; i < 4; ++i)
        m.click(i, 0, surface, view);
    EXPECT_EQ(m.history().steps(), 4u) << "4 x 60 MiB fit";
    m.click(4, 0, surface, view);
    m.click(5, 0, surface, view);
    EXPECT_EQ(m.history().steps(), 4u) << "the two oldest went";
    EXPECT_LE(m.history().bytes(), 256 * MiB);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(m.canUndo());
        m.undo(view);
    }
    EXPECT_FALSE(m.canUndo()) << "undo ends where the kept steps end";
    EXPECT_EQ(m.anzahl_klicks, 2) << "the two dropped clicks stay done";
    for (int i = 0; i < 4; ++i)
        m.redo(view);
    EXPECT_EQ(m.anzahl_klicks, 6);
}

// Steps taken back are weighed until a new click drops them; a step heavier than the whole
// budget is not kept at all.
TEST(HistoryBudget, StepsTakenBackCountUntilANewClickDropsThem) {
    constexpr std::size_t MiB = std::size_t(1) << 20;
    Measurement m(5 * MiB / 2);
    HeavySurface surface(MiB);
    RecordingView view;
    m.seriesMeasurement(view);
    m.click(1, 1, surface, view);
    m.click(2, 2, surface, view);
    const std::size_t two = m.history().bytes();
    m.undo(view);
    EXPECT_EQ(m.history().bytes(), two) << "a step taken back still holds its memory";
    m.click(3, 3, surface, view);
    EXPECT_EQ(m.history().steps(), 2u) << "the step taken back went, the first stayed";
    EXPECT_TRUE(m.canUndo());

    HeavySurface huge(3 * MiB);
    m.click(4, 4, huge, view);
    EXPECT_EQ(m.history().steps(), 0u);
    EXPECT_FALSE(m.canUndo());
}

// Undo's memory is what the click changed: a click in a long series holds the same as the first.
TEST_F(History, AStepHoldsWhatItsClickChangedNotTheWholeMeasurement) {
    for (int i = 0; i < 2000; ++i)
        click(i % 500, i % 2 == 0 ? 10 : 60);
    ASSERT_EQ(m.number, 1000);
    const std::size_t early = m.history().stepBytes(1);
    const std::size_t late = m.history().stepBytes(1999);
    EXPECT_LT(late, early + 256);
    EXPECT_LT(late, 4096u);
}

}  // namespace
