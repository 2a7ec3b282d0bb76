#include "image/picture_surface.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "picture/line_raster.h"

namespace {

QFont surfaceFont() {
    QFont font = QGuiApplication::font();
    font.setPointSize(8);
    return font;
}

}  // namespace

void PictureSurface::reset() {
    penColor_ = Qt::black;
    pen_ = QPoint(0, 0);
}

void PictureSurface::moveTo(int x, int y) {
    pen_ = QPoint(x, y);
}

void PictureSurface::lineTo(int x, int y) {
    const QPoint from = pen_;
    const QPoint to(x, y);
    pen_ = to;
    // Of a shown picture only the pixels the line colours are taken.
    traceLine(pixels_.size(), from, to, [&](int px, int py) { pixels_.takePixel(px, py); });
    const QRect touched = rasterLine(pixels_.drawable(), from, to, penColor_.rgb());
    if (!touched.isEmpty())
        changed_(touched);
}

void PictureSurface::textOut(int x, int y, const QString& text) {
    if (pixels_.isNull())
        return;
    const QFont font = surfaceFont();
    const QFontMetrics metrics(font, &pixels_.drawable());
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    // Glyphs may reach a little beyond their box: a line's height around it is taken, and the
    // painter is kept inside what was taken.
    const int margin = metrics.height();
    const QRect area = box.adjusted(-margin, -margin, margin, margin) & pixels_.rect();
    QImage& picture = pixels_.take(area);
    {
        QPainter painter(&picture);
        painter.setClipRect(area);
        painter.fillRect(box, Qt::white);
        painter.setFont(font);
        painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    }
    changed_(box.adjusted(-1, -1, 1, 1));
}
