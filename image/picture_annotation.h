#pragma once
// Lines that a command read off the full-size picture (the ticks a ruler was read from), shown
// over the picture and not in it, beside the current tool's overlay, in every view and zoom.
// Unlike a tool's overlay it belongs to the picture: it stays while another tool is current, and
// goes with the picture. It shows only while what it stands for is in force (the calibration
// those ticks gave), so that undo hides it with the calibration and redo shows it again.

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <vector>

struct MeasurementState;
class QPainter;

struct PictureAnnotation {
    // In pixels of the full-size picture, pixel (x, y) covering x - 0.5 to x + 0.5.
    std::vector<QLineF> lines;
    QColor colour;
    // Whether it shows with the measurement as it is.
    std::function<bool(const MeasurementState&)> stands;

    // What the lines cover, in full-size pixels (their ends' pixels whole).
    QRectF bounds() const;
};

// Draws the lines, two screen pixels wide, in the control's screen pixels: `shownPerFull` pixels of
// the displayed picture per full-size pixel across and down (1 in the full-size view, less in the
// reduced one), and `screenPerShown` screen pixels per pixel of the displayed picture (the zoom).
void paintAnnotation(QPainter& painter, const PictureAnnotation& annotation, QSizeF shownPerFull,
                     double screenPerShown);
