#pragma once
// The zoom of the image window: the levels 1/32 ... 32 (powers of two), and how the screen pixels
// of the zoomed picture and the pixels of the displayed picture map onto each other, in integers
// only, so that a press lands on the very pixel drawn under it. No Qt here.
//
// Zoomed in by z, picture pixel x covers the z screen pixels from x * z; a screen pixel p shows
// picture pixel floor(p / z). Zoomed out by s = 1 / z, screen pixel p shows picture pixel p * s,
// and stands for the block of s picture pixels from there. Each axis maps alike.

#include <cstdint>

class Zoom {
public:
    static constexpr int kMinStep = -5;  // 1/32
    static constexpr int kMaxStep = 5;   // 32

    // 100 %.
    constexpr Zoom() = default;
    // 2^step, the step kept within kMinStep ... kMaxStep.
    static Zoom fromStep(int step);

    int step() const { return step_; }
    bool isActualSize() const { return step_ == 0; }
    // The next level in or out; the same at the end of the range.
    Zoom in() const { return fromStep(step_ + 1); }
    Zoom out() const { return fromStep(step_ - 1); }

    // The picture pixel that screen pixel `screen` shows, and that a press there hits.
    int pictureAt(int screen) const;
    // The first screen pixel that shows picture pixel `picture` (zoomed out: that shows the block
    // holding it).
    int screenAt(int picture) const;
    // Screen pixels that show the picture pixels 0 ... length - 1.
    int screenLength(int length) const;
    // Picture pixels that `screenLength` screen pixels span, rounded up: what a distance measured
    // on the screen is on the picture (at least 1 for a length of at least 1).
    int pictureLength(int screenLength) const;
    // Picture pixels per screen pixel: 1/z.
    double pictureScale() const;

    // The screen pixel at which, zoomed to `to`, lies the point of the picture that lies at screen
    // pixel `screen` now: the picture pixel itself, at the same place within it, when `to` is 100 %
    // or more; the block holding it when `to` is smaller.
    int keepPoint(int screen, Zoom to) const;

    // The zoom in per cent, with a full stop before any decimals: "3.125", "6.25", "12.5", "25",
    // "50", "100", "200" ... "3200".
    const char* percent() const;

    friend bool operator==(Zoom a, Zoom b) { return a.step_ == b.step_; }

private:
    explicit constexpr Zoom(int step) : step_(step) {}
    // The factor of an enlargement or of a reduction: 2^|step|.
    std::int64_t factor() const { return std::int64_t(1) << (step_ < 0 ? -step_ : step_); }

    int step_ = 0;
};
