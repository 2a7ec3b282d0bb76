/*
 * Maps pixels between screen and picture for a zoom held as a power-of-two step. Steps of 0 and up
 * multiply to reach the screen and divide to come back; negative steps do the reverse. factor() is
 * 64 bits wide, so products are formed in that width before the cast to int.
 */
#include "image/zoom.h"

#include <algorithm>

namespace {

// C++ division cuts toward zero, which would be one too high left of the origin: -1 / 4 gives 0,
// corrected here to -1. `b` must be positive.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Rounds up by flooring the negated value: 5 over 4 becomes -floorDiv(-5, 4) = 2.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return -floorDiv(-a, b);
}

}  // namespace

Zoom Zoom::fromStep(int step) {
    return Zoom(std::clamp(step, kMinStep, kMaxStep));
}

int Zoom::pictureAt(int screen) const {
    return static_cast<int>(step_ >= 0 ? floorDiv(screen, factor()) : screen * factor());
}

int Zoom::screenAt(int picture) const {
    return static_cast<int>(step_ >= 0 ? picture * factor() : floorDiv(picture, factor()));
}

// Rounding up keeps a partly filled last block visible: at step -2, 10 picture pixels take 3
// screen pixels.
int Zoom::screenLength(int length) const {
    return static_cast<int>(step_ >= 0 ? length * factor() : ceilDiv(length, factor()));
}

int Zoom::pictureLength(int screenLength) const {
    return static_cast<int>(step_ >= 0 ? ceilDiv(screenLength, factor()) : screenLength * factor());
}

double Zoom::pictureScale() const {
    const auto f = static_cast<double>(factor());
    return step_ >= 0 ? 1 / f : f;
}

int Zoom::keepPoint(int screen, Zoom to) const {
    const std::int64_t picture = pictureAt(screen);
    if (to.step_ < 0)
        return to.screenAt(static_cast<int>(picture));
    const std::int64_t target = to.factor();
    // Where within its picture pixel the point lies, as a fraction: the middle of the screen pixel
    // over the pixel's width; the pixel's middle when one screen pixel shows a whole block.
    std::int64_t offset = target / 2;
    // From 200 % to 800 %, screen pixel 5 is picture pixel 2 with `within` 1, so the offset is 3 *
    // 8 / 4 = 6 and the result 2 * 8 + 6 = 22. The offset stays below `target`, so the same
    // picture pixel is hit.
    if (step_ >= 0) {
        const std::int64_t z = factor();
        const std::int64_t within = screen - picture * z;
        offset = (2 * within + 1) * target / (2 * z);
    }
    return static_cast<int>(picture * target + offset);
}

const char* Zoom::percent() const {
    static constexpr const char* kPercents[] = {"3.125", "6.25", "12.5", "25",   "50",  "100",
                                                "200",   "400",  "800",  "1600", "3200"};
    // The table runs in step order from kMinStep, so step 0 reads entry 5, "100". A change of the
    // step range needs a matching change here.
    return kPercents[step_ - kMinStep];
}
