/*
 * Keeps steps in a row with the border done_ between done and taken back; add() cuts off what lies
 * past it, and takeBack() and doAgain() move it by one and return a pointer into steps_, valid
 * while that step is kept.
 */
#include "measurement/history.h"

std::size_t Step::bytes() const {
    return sizeof(Step) + static_cast<std::size_t>(name.capacity()) * sizeof(QChar) +
           before.bytes() + after.bytes() + view.bytes() + (drawing ? drawing->bytes() : 0);
}

void History::add(Step step) {
    while (steps_.size() > done_) {
        bytes_ -= weights_.back();
        steps_.pop_back();
        weights_.pop_back();
    }
    // Weighed before the move empties `step`, and noted, so that the same amount comes off later
    // even if the step's drawing has been exchanged since.
    const std::size_t weight = step.bytes();
    bytes_ += weight;
    steps_.push_back(std::move(step));
    weights_.push_back(weight);
    done_ = steps_.size();
    keepWithinBudget();
}

Step* History::takeBack() {
    if (!canUndo())
        return nullptr;
    return &steps_[--done_];
}

Step* History::doAgain() {
    if (!canRedo())
        return nullptr;
    return &steps_[done_++];
}

bool History::clear() {
    if (steps_.empty())
        return false;
    steps_.clear();
    weights_.clear();
    done_ = 0;
    bytes_ = 0;
    return true;
}

void History::keepWithinBudget() {
    while (bytes_ > budgetBytes_ && !steps_.empty()) {
        bytes_ -= weights_.front();
        steps_.pop_front();
        weights_.pop_front();
        if (done_ > 0)
            --done_;
    }
}
