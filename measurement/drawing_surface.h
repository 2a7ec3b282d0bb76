#pragma once
// The displayed picture as the measurement code draws on it: a pen that moves and draws lines,
// and text written on an opaque white box.

#include <QString>

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    virtual void moveTo(int x, int y) = 0;
    // A line from the pen position to (x, y) with the current pen; colours its first point and
    // not its last, and leaves the pen at (x, y).
    virtual void lineTo(int x, int y) = 0;
    // Text with its top-left corner at (x, y), in the surface's font, on an opaque white box.
    virtual void textOut(int x, int y, const QString& text) = 0;
};
