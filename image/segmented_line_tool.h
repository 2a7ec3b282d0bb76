#pragma once
// The tool of Segmented Line: presses place the points of one polyline along an object, drawn
// over the picture (not into it) with a line on to the mouse while it is traced; a double click or
// Enter ends it and records it, Backspace takes the last point back, Escape the whole line. Zoom
// and pan work as ever while a line is traced.

#include <QPoint>
#include <QRect>
#include <vector>

#include "image/image_tool.h"

class TForm2;

class SegmentedLineTool : public ImageTool {
public:
    explicit SegmentedLineTool(TForm2& window) : window_(window) {}

    void press(const ToolPress& press) override;
    void move(QPoint pixel, Qt::MouseButtons buttons) override;
    bool key(int key, Qt::KeyboardModifiers modifiers) override;
    bool tracksMouse() const override { return true; }
    void paintOverlay(QPainter& painter, const QRect& exposed,
                      const ImageControl& control) const override;
    void leave() override;

    // The points placed so far, in pixels of the displayed picture.
    const std::vector<QPoint>& points() const { return points_; }

private:
    // Records the line when it has two points at least, and begins the next.
    void finish();
    // Repaints what the overlay covered and covers now.
    void repaint();
    // The picture pixels the overlay covers.
    QRect covered() const;

    TForm2& window_;
    std::vector<QPoint> points_;
    QPoint mouse_;
    bool mouseSeen_ = false;
    QRect painted_;  // picture pixels the overlay was last drawn over
};
