#include "image/picture_annotation.h"

#include <QPainter>
#include <QPen>

QRectF PictureAnnotation::bounds() const {
    QRectF r;
    for (const QLineF& l : lines) {
        const QRectF ends = QRectF(l.p1(), l.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
        r = r.isNull() ? ends : r.united(ends);
    }
    return r;
}

void paintAnnotation(QPainter& painter, const PictureAnnotation& annotation, QSizeF shownPerFull,
                     double screenPerShown) {
    // A pixel's centre (x, y) lies at x + 0.5 of the pixels' edges, which scale alike.
    const auto screen = [&](QPointF p) {
        return QPointF((p.x() + 0.5) * shownPerFull.width() * screenPerShown,
                       (p.y() + 0.5) * shownPerFull.height() * screenPerShown);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Two screen pixels: plain to see over a tick of any width, at any zoom.
    QPen pen(annotation.colour, 2);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (const QLineF& l : annotation.lines)
        painter.drawLine(QLineF(screen(l.p1()), screen(l.p2())));
    painter.restore();
}
