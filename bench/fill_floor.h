#pragma once
// The floor a repaint of the image window is measured against: a window of the viewport's size
// filled by a plain nearest-neighbour loop from the same picture at the same zoom and place, each
// of its pixels written once, the background where the picture does not reach: what any repaint
// of that window has to do at the least.

#include <QImage>
#include <QPoint>
#include <QSize>

#include "image/zoom.h"

// What the image window shows: `picture` at `zoom`, the window's top-left corner at `origin` in
// the zoomed picture's screen pixels, `size` screen pixels of it.
struct FillWindow {
    QImage picture;
    Zoom zoom;
    QPoint origin;
    QSize size;
    QRgb background = 0;
};

// The window as the image window is showing it now, from the picture it shows (the full-size or
// reduced picture of the main window; its marks make no difference to the cost).
FillWindow shownWindow();

// Fills `out` (made of the window's size if it is not) as the floor does; returns its checksum
// of a few pixels, so that no fill can be skipped.
QRgb fillWindow(const FillWindow& window, QImage& out);
