#pragma once
// The steps of the current measurement, each kept with what it changed (the measurement's fields
// and records, the data view, and what the surface drew) and with its name for the Edit menu, so
// that the last ones can be taken back and done again. A step is whatever one command did: one
// click, one object found by Auto Length, many records added at once, a calibration alone. A new
// step clears what could be done again. The measurement that owns the history makes the steps and
// decides when a new history begins (clear()), so that a step is never put onto a picture or a
// measurement it does not belong to; the history only keeps them.
//
// The steps together hold at most a memory budget: past it the oldest steps are dropped, and
// undo ends where the kept steps end.

#include <QString>
#include <cstddef>
#include <deque>
#include <memory>

#include "measurement/drawing_surface.h"
#include "measurement/measurement_state.h"
#include "measurement/view_journal.h"

// What one command changed.
struct Step {
    QString name;  // "Click", "Auto Length", "Measure All (57 objects)"
    ClickMoment before;
    ClickMoment after;
    ViewJournal view;
    std::unique_ptr<DrawingChange> drawing;  // nullptr where nothing was drawn or kept

    // Memory held for it.
    std::size_t bytes() const;
};

class History {
public:
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t(256) << 20;

    explicit History(std::size_t budgetBytes = kDefaultBudgetBytes) : budgetBytes_(budgetBytes) {}

    // Keeps `step` as the last one done: what could be done again is forgotten, and the oldest
    // steps go while all of them hold more than the budget (a step heavier than the budget is not
    // kept at all).
    void add(Step step);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The names of the step undo and redo would take: empty when there is none.
    QString undoName() const { return canUndo() ? steps_[done_ - 1].name : QString(); }
    QString redoName() const { return canRedo() ? steps_[done_].name : QString(); }
    // The last step done, now counted as taken back; nullptr when there is none. The caller puts
    // back what it changed.
    Step* takeBack();
    // The last step taken back, now counted as done again; nullptr when there is none.
    Step* doAgain();
    // The last step done, still counted as done; nullptr when there is none.
    Step* lastDone() { return canUndo() ? &steps_[done_ - 1] : nullptr; }
    const Step* lastDone() const { return canUndo() ? &steps_[done_ - 1] : nullptr; }

    // A new history: nothing to undo or redo. Returns whether anything was dropped.
    bool clear();

    std::size_t steps() const { return steps_.size(); }
    // Memory held by step i (0 the oldest kept) and by all kept steps.
    std::size_t stepBytes(std::size_t i) const { return weights_.at(i); }
    std::size_t bytes() const { return bytes_; }
    std::size_t budgetBytes() const { return budgetBytes_; }

private:
    // Drops the oldest steps until the rest fit the budget.
    void keepWithinBudget();

    std::deque<Step> steps_;
    std::deque<std::size_t> weights_;  // bytes of each step, weighed once when it was added
    std::size_t done_ = 0;             // steps_[0, done_) are done; the rest were taken back
    std::size_t bytes_ = 0;
    std::size_t budgetBytes_;
};
