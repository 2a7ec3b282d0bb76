#pragma once
// The displayed picture as the measurement code draws on it: a pen that moves and draws lines,
// and text written on an opaque white box. A surface may keep what a click drew, so that the
// click can be taken back.

#include <QString>
#include <cstddef>
#include <memory>

// What was drawn between DrawingSurface::startKeeping() and takeKept(): able to give every pixel
// it changed its old colour back, and to draw itself again exactly as it was.
class DrawingChange {
public:
    virtual ~DrawingChange() = default;
    virtual void takeOff() = 0;
    virtual void putBack() = 0;
    // Memory held for it.
    virtual std::size_t bytes() const = 0;
};

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    virtual void moveTo(int x, int y) = 0;
    // A line from the pen position to (x, y) with the current pen; colours its first point and
    // not its last, and leaves the pen at (x, y).
    virtual void lineTo(int x, int y) = 0;
    // Text with its top-left corner at (x, y), in the surface's font, on an opaque white box.
    virtual void textOut(int x, int y, const QString& text) = 0;

    // Keeps what is drawn from now on, until takeKept() hands it over. A surface that keeps
    // nothing (the default) hands over nullptr.
    virtual void startKeeping() {}
    virtual std::unique_ptr<DrawingChange> takeKept() { return nullptr; }
};
