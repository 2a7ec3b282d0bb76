#include "measurement/click_history.h"

#include <exception>

void ClickHistory::click(Measurement& measurement, int X, int Y, DrawingSurface& surface,
                         DataView& view) {
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(done_), steps_.end());
    Step step;
    step.before = measurement.beforeClick();
    JournalingView journaling(view, step.view);
    surface.startKeeping();
    std::exception_ptr failure;
    try {
        measurement.Image1MouseDown(X, Y, surface, journaling);
    } catch (...) {
        failure = std::current_exception();
    }
    step.after = measurement.afterClick(step.before);
    step.drawing = surface.takeKept();
    steps_.push_back(std::move(step));
    done_ = steps_.size();
    changed();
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
    changed();
}

void ClickHistory::redo(Measurement& measurement, DataView& view) {
    if (!canRedo())
        return;
    const Step& step = steps_[done_++];
    if (step.drawing)
        step.drawing->putBack();
    measurement.doClickAgain(step.before, step.after);
    changed();
    // Last: a message waits for the user, and everything else is already as after the click.
    step.view.doAgain(view);
}

void ClickHistory::clear() {
    if (steps_.empty())
        return;
    steps_.clear();
    done_ = 0;
    changed();
}

std::size_t ClickHistory::stepBytes(std::size_t i) const {
    const Step& s = steps_.at(i);
    return sizeof(Step) + s.before.bytes() + s.after.bytes() + s.view.bytes() +
           (s.drawing ? s.drawing->bytes() : 0);
}

void ClickHistory::changed() {
    for (const auto& listener : listeners_)
        listener();
}
