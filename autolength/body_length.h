#pragma once
// The length of the object under a press: its midline from one end of the body to the other,
// found in the full-size picture at the picture's own precision.

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

// The midline of a body in the full-size picture's coordinates, in which pixel (x, y) has its
// centre at (x, y). A polyline from one end of the body to the other; both ends lie on its outline.
struct BodyMidline {
    std::vector<QPointF> points;  // at least two
    double length = 0;            // of the polyline, in full-size pixels
};

struct BodyLength {
    // The object's midline, or none when there is no object to measure under the press.
    std::optional<BodyMidline> midline;
    // Why there is no midline, for the user; empty when there is one.
    QString reason;
    // The part of the picture read at full resolution (full-size pixels): the windows grown in
    // turn around the object, the largest of which sets the working memory. (A large object's
    // extent is found first on samples a few pixels apart.)
    QRect window;
};

// Why a press measures nothing.
inline constexpr char kNoObjectHere[] = "No object here";
inline constexpr char kObjectTooLarge[] = "Object too large";

// Measures the object under `press` (a pixel of `fullSize`): the connected region that stands
// out from its local background, darker or lighter, with its holes filled. A press on background
// takes the nearest object within `reach` full-size pixels of the press (the image window passes
// 5 screen pixels in full-size pixels). The length runs along the body's midline, thin appendages
// (parts narrower than a third of the body's widest part: legs, antennae, bristles) left out.
//
// No midline, and `reason` says why: nothing stands out under the press or within `reach`
// (kNoObjectHere); the object is wider or higher than a third of the picture, as the sheet's edge
// or a shadow (kObjectTooLarge).
//
// Reads only a window around the object, grown as far as the object reaches, and never changes
// or copies `fullSize` (its pixels stay shared with any copy of it). Any format; RGB888, RGB32
// and Grayscale8 are read in place. Keeps no state: calls from several threads at once are safe
// as long as nobody writes to the picture meanwhile.
BodyLength measureBodyLength(const QImage& fullSize, QPoint press, int reach);
