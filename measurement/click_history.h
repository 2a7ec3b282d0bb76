#pragma once
// The clicks of the current measurement, each kept with what it changed (the measurement's
// fields and records, the data view, and what the surface drew), so that the last ones can be
// taken back and done again. A new click clears what could be done again. The measurement that
// owns the history decides when a new one begins (clear()), so that a step is never put onto a
// picture or a measurement it does not belong to.
//
// The steps together hold at most a memory budget: past it the oldest steps are dropped, and
// undo ends where the kept steps end.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

#include "measurement/drawing_surface.h"
#include "measurement/measurement_state.h"
#include "measurement/view_journal.h"

class DataView;
class Measurement;

class ClickHistory {
public:
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t(256) << 20;

    explicit ClickHistory(std::size_t budgetBytes = kDefaultBudgetBytes)
        : budgetBytes_(budgetBytes) {}

    // Runs Image1MouseDown(X, Y) on `measurement` and keeps what it changed as one step. A click
    // that fails half way is kept with what it changed so far, and the failure is thrown on.
    void click(Measurement& measurement, int X, int Y, DrawingSurface& surface, DataView& view);
    // The same for any work a click does on `measurement`, given the surface and the view to
    // draw and report on.
    using Work = std::function<void(DrawingSurface& surface, DataView& view)>;
    void keep(Measurement& measurement, DrawingSurface& surface, DataView& view, const Work& work);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The last click done taken back: its pixels, the measurement and the view as before it.
    // Nothing when there is none.
    void undo(Measurement& measurement, DataView& view);
    // The last click taken back done again, with the same pixels, state and messages; `done` is
    // called once all but the messages is done again, before a message waits for the user.
    void redo(Measurement& measurement, DataView& view, const std::function<void()>& done = {});

    // A new history: nothing to undo or redo. Returns whether anything was dropped.
    bool clear();

    std::size_t steps() const { return steps_.size(); }
    // Memory held by step i (0 the oldest kept) and by all kept steps.
    std::size_t stepBytes(std::size_t i) const { return steps_.at(i).bytes; }
    std::size_t bytes() const { return bytes_; }
    std::size_t budgetBytes() const { return budgetBytes_; }

private:
    struct Step {
        ClickMoment before;
        ClickMoment after;
        ViewJournal view;
        std::unique_ptr<DrawingChange> drawing;  // nullptr where the surface keeps nothing
        std::size_t bytes = 0;
    };
    static std::size_t weigh(const Step& step);
    // Drops the oldest steps until the rest fit the budget.
    void keepWithinBudget();

    std::deque<Step> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are done; the rest were taken back
    std::size_t bytes_ = 0;
    std::size_t budgetBytes_;
};
