#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "measurement/click_history.h"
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
    ClickHistory history;
};

// N clicks, then every one taken back, then every one done again: after each step the
// measurement and the view are exactly as they were after that click (or before the first).
TEST_P(UndoRedo, EveryStepBackAndForthIsAMomentThatWas) {
    const Scenario& s = GetParam();
    s.setUp(m, view);
    std::vector<Moment> moments{now()};
    for (const auto& [x, y] : s.clicks) {
        history.click(m, x, y, surface, view);
        moments.push_back(now());
    }
    ASSERT_EQ(static_cast<int>(view.messages.size()), s.messages);
    const std::size_t n = s.clicks.size();
    EXPECT_FALSE(history.canRedo());
    history.redo(m, view);  // nothing to do again at the end
    expectAt(moments[n], "redo at the end");

    for (std::size_t k = n; k > 0; --k) {
        ASSERT_TRUE(history.canUndo());
        history.undo(m, view);
        expectAt(moments[k - 1], "after undoing click " + std::to_string(k));
    }
    EXPECT_FALSE(history.canUndo());
    history.undo(m, view);  // nothing to take back at the start
    expectAt(moments[0], "undo at the start");
    EXPECT_EQ(static_cast<int>(view.messages.size()), s.messages) << "undo shows no message";

    for (std::size_t k = 1; k <= n; ++k) {
        ASSERT_TRUE(history.canRedo());
        history.redo(m, view);
        expectAt(moments[k], "after redoing click " + std::to_string(k));
    }
    EXPECT_FALSE(history.canRedo());
    // A calibration done again announces itself again.
    EXPECT_EQ(static_cast<int>(view.messages.size()), 2 * s.messages);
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
    void click(int x, int y) { history.click(m, x, y, surface, view); }

    Measurement m;
    RecordingSurface surface;
    RecordingView view;
    ClickHistory history;
};

TEST_F(History, ANewClickClearsWhatCouldBeDoneAgain) {
    click(0, 0);
    click(30, 40);
    history.undo(m, view);
    ASSERT_TRUE(history.canRedo());
    click(0, 7);  // the right end instead
    EXPECT_FALSE(history.canRedo());
    ASSERT_EQ(m.number, 1);
    EXPECT_EQ(m.animals[0].length, 7);
    EXPECT_EQ(view.row(1), "1|R1|7|0");
    EXPECT_EQ(history.steps(), 2u);
}

// Settings and a calibration chosen after a click belong to no click: taking it back keeps them.
TEST_F(History, TakingBackAClickKeepsWhatWasSetSince) {
    click(0, 0);
    click(0, 48);
    m.setCursorSize(25);
    m.putCalibrationInForce(24);
    history.undo(m, view);
    EXPECT_EQ(m.size, 25);
    EXPECT_TRUE(m.std);
    EXPECT_EQ(m.standard.length, 24);
    EXPECT_EQ(m.number, 0);
    history.redo(m, view);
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
    history.undo(m, view);
    EXPECT_TRUE(m.getstand);
    EXPECT_TRUE(m.std);
    EXPECT_EQ(m.standard.length, 4);
    EXPECT_EQ(m.number, 2);
    ASSERT_EQ(m.animals.size(), 2u);
    EXPECT_EQ(m.animals[1].length, 11);
    history.redo(m, view);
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
    ASSERT_TRUE(history.canUndo());
    history.undo(m, view);
    EXPECT_TRUE(m == before) << describe(m);
    EXPECT_TRUE(view.now() == shown);
    history.redo(m, view);
    EXPECT_EQ(m.number, 1);
    EXPECT_EQ(m.animals[0].length, 20);
}

TEST_F(History, ClearingStartsAnEmptyHistoryAndTellsSo) {
    int told = 0;
    history.onChange([&] { ++told; });
    click(0, 0);
    EXPECT_EQ(told, 1);
    history.undo(m, view);
    EXPECT_EQ(told, 2);
    history.clear();
    EXPECT_EQ(told, 3);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    history.clear();  // nothing changes, nobody is told
    EXPECT_EQ(told, 3);
}

// Undo's memory is what the click changed: a click in a long series holds the same as the first.
TEST_F(History, AStepHoldsWhatItsClickChangedNotTheWholeMeasurement) {
    for (int i = 0; i < 2000; ++i)
        click(i % 500, i % 2 == 0 ? 10 : 60);
    ASSERT_EQ(m.number, 1000);
    const std::size_t early = history.stepBytes(1);
    const std::size_t late = history.stepBytes(1999);
    EXPECT_LT(late, early + 256);
    EXPECT_LT(late, 4096u);
}

}  // namespace
