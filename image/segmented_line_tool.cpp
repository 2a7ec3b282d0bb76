#include "image/segmented_line_tool.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "image/tform2.h"
#include "platform/convert.h"

namespace {

// How far the overlay may reach beyond the points, in picture pixels: the marks and the length.
constexpr int kMargin = 64;

}  // namespace

void SegmentedLineTool::press(const ToolPress& press) {
    // The second press of a double click ends the line its first press has just extended.
    if (press.doubleClick && points_.size() >= 2) {
        finish();
        return;
    }
    if (points_.empty() || points_.back() != press.pixel)
        points_.push_back(press.pixel);
    mouse_ = press.pixel;
    mouseSeen_ = true;
    repaint();
}

void SegmentedLineTool::move(QPoint pixel, Qt::MouseButtons) {
    mouse_ = pixel;
    mouseSeen_ = true;
    if (!points_.empty())
        repaint();
}

bool SegmentedLineTool::key(int key, Qt::KeyboardModifiers) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (points_.size() < 2)
                return false;
            finish();
            return true;
        case Qt::Key_Backspace:
            if (points_.empty())
                return false;
            points_.pop_back();
            repaint();
            return true;
        case Qt::Key_Escape:
            if (points_.empty())
                return false;
            points_.clear();
            repaint();
            return true;
        default:
            return false;
    }
}

void SegmentedLineTool::finish() {
    const std::vector<QPoint> line = std::move(points_);
    points_.clear();
    repaint();
    if (line.size() >= 2 && window_.dataView())
        window_.measurement().segmentedLine(line, window_.Image1->Canvas(), *window_.dataView());
}

void SegmentedLineTool::leave() {
    points_.clear();
    mouseSeen_ = false;
    repaint();
}

QRect SegmentedLineTool::covered() const {
    if (points_.empty())
        return {};
    QRect r(points_.front(), QSize(1, 1));
    for (const QPoint& p : points_)
        r |= QRect(p, QSize(1, 1));
    if (mouseSeen_)
        r |= QRect(mouse_, QSize(1, 1));
    return r.adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void SegmentedLineTool::repaint() {
    const QRect now = covered();
    const QRect both = painted_ | now;
    painted_ = now;
    if (!both.isEmpty())
        window_.updateOverlay(both);
}

void SegmentedLineTool::paintOverlay(QPainter& painter, const QRect&,
                                     const ImageControl& control) const {
    if (points_.empty())
        return;
    // The middle of a pixel's screen pixels, where the line between two of them is drawn.
    const auto centre = [&](QPoint p) {
        return QPointF(control.screenRect(QRect(p, QSize(1, 1))).center()) + QPointF(0.5, 0.5);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(window_.Image1->Canvas().penColor(), 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    double length = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const QPointF at = centre(points_[i]);
        painter.drawLine(at + QPointF(-4, 0), at + QPointF(4, 0));
        painter.drawLine(at + QPointF(0, -4), at + QPointF(0, 4));
        if (i > 0) {
            painter.drawLine(centre(points_[i - 1]), at);
            length += std::hypot(double(points_[i].x() - points_[i - 1].x()),
                                 double(points_[i].y() - points_[i - 1].y()));
        }
    }
    if (mouseSeen_) {
        // On to the mouse, dashed: not part of the line until pressed.
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(centre(points_.back()), centre(mouse_));
    }
    // The length so far, in pixels of the displayed picture, beside the last point.
    const QString text = floatToStr(std::round(length * 10) / 10) + QStringLiteral(" px");
    const QPointF at = centre(points_.back()) + QPointF(8, -8);
    const QRectF box = painter.boundingRect(QRectF(at, QSizeF(1, 1)), Qt::TextDontClip, text);
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(box, text);
    painter.restore();
}
