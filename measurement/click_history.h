#pragma once
// The clicks of the current measurement, each kept with what it changed (the measurement's
// fields and records, the data view, and what the surface drew), so that the last ones can be
// taken back and done again. A new click clears what could be done again; clear() starts a new
// history, as every mode command and every picture shown must, so that a step is never put onto
// a picture or a measurement it does not belong to.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "measurement/drawing_surface.h"
#include "measurement/measurement.h"
#include "measurement/view_journal.h"

class DataView;

class ClickHistory {
public:
    // Runs Image1MouseDown(X, Y) on `measurement` and keeps what it changed as one step. A click
    // that fails half way is kept with what it changed so far, and the failure is thrown on.
    void click(Measurement& measurement, int X, int Y, DrawingSurface& surface, DataView& view);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The last click done taken back: its pixels, the measurement and the view as before it.
    // Nothing when there is none.
    void undo(Measurement& measurement, DataView& view);
    // The last click taken back done again, with the same pixels, state and messages.
    void redo(Measurement& measurement, DataView& view);

    // A new history: nothing to undo or redo.
    void clear();

    // Called after every change of what can be undone or redone.
    void onChange(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

    std::size_t steps() const { return steps_.size(); }
    // Memory held by step i (0 the oldest).
    std::size_t stepBytes(std::size_t i) const;

private:
    struct Step {
        ClickMoment before;
        ClickMoment after;
        ViewJournal view;
        std::unique_ptr<DrawingChange> drawing;  // nullptr where the surface keeps nothing
    };
    void changed();

    std::vector<Step> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are done; the rest were taken back
    std::vector<std::function<void()>> listeners_;
};
