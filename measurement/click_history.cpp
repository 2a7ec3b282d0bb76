/*
 * Runs the work of a click and keeps what it changed as one step. keep() notes the measurement's
 * state before and after the work, and has the calls on the view journalled and the drawing
 * collected in between. undo() and redo() move done_ along steps_ and apply the step they pass,
 * while bytes_ stays the sum of the weights of all kept steps.
 */
#include "measurement/click_history.h"

#include <exception>

#include "measurement/measurement.h"

void ClickHistory::click(Measurement& measurement, int X, int Y, DrawingSurface& surface,
                         DataView& view) {
    keep(measurement, surface, view,
         [&](DrawingSurface& s, DataView& v) { measurement.Image1MouseDown(X, Y, s, v); });
}

void ClickHistory::keep(Measurement& measurement, DrawingSurface& surface, DataView& view,
                        const Work& work) {
    while (steps_.size() > done_) {
        bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    Step step;
    step.before = measurement.beforeClick();
    JournalingView journaling(view, step.view);
    surface.startKeeping();
    // The failure waits until the step is complete and added: takeKept() must still end the
    // surface's keeping, and what the work did before failing is kept like any other step.
    std::exception_ptr failure;
    try {
        work(surface, journaling);
    } catch (...) {
        failure = std::current_exception();
    }
    step.after = measurement.afterClick(step.before);
    step.drawing = surface.takeKept();
    step.bytes = weigh(step);
    bytes_ += step.bytes;
    steps_.push_back(std::move(step));
    done_ = steps_.size();
    keepWithinBudget();
    if (failure)
        std::rethrow_exception(failure);
}

void ClickHistory::undo(Measurement& measurement, DataView& view) {
    if (!canUndo())
        return;
    const Step& step = steps_[--done_];
    if (step.drawing)
        step.drawing->takeOff();
    measurement.takeClickBack(step.before, step.after);
    step.view.takeBack(view);
}

void ClickHistory::redo(Measurement& measurement, DataView& view,
                        const std::function<void()>& done) {
    if (!canRedo())
        return;
    const Step& step = steps_[done_++];
    if (step.drawing)
        step.drawing->putBack();
    measurement.doClickAgain(step.before, step.after);
    if (done)
        done();
    // Last: a message waits for the user, and everything else is already as after the click.
    step.view.doAgain(view);
}

bool ClickHistory::clear() {
    if (steps_.empty())
        return false;
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
    return true;
}

std::size_t ClickHistory::weigh(const Step& s) {
    return sizeof(Step) + s.before.bytes() + s.after.bytes() + s.view.bytes() +
           (s.drawing ? s.drawing->bytes() : 0);
}

void ClickHistory::keepWithinBudget() {
    while (bytes_ > budgetBytes_ && !steps_.empty()) {
        bytes_ -= steps_.front().bytes;
        steps_.pop_front();
        // steps_ has lost its first element, so the border moves with it: with 5 steps, 3 of them
        // done, dropping one leaves 4 with 2 done.
        if (done_ > 0)
            --done_;
    }
}
