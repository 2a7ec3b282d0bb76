#include "picture_surface.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "image_control.h"
#include "line_raster.h"

namespace {

QFont surfaceFont() {
    QFont font = QApplication::font();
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
    LazyPictureCopy& pixels = control_.pixels();
    // Of a shown picture only the pixels the line colours are taken.
    traceLine(pixels.size(), from, to, [&](int px, int py) { pixels.takePixel(px, py); });
    const QRect touched = rasterLine(pixels.drawable(), from, to, penColor_.rgb());
    if (!touched.isEmpty())
        control_.pictureChanged(touched);
}

void PictureSurface::textOut(int x, int y, const QString& text) {
    LazyPictureCopy& pixels = control_.pixels();
    if (pixels.isNull())
        return;
    const QFont font = surfaceFont();
    const QFontMetrics metrics(font, &pixels.drawable());
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    // Glyphs may reach a little beyond their box: a line's height around it is taken, and the
    // painter is kept inside what was taken.
    const int margin = metrics.height();
    const QRect area = box.adjusted(-margin, -margin, margin, margin) & pixels.rect();
    QImage& picture = pixels.take(area);
    {
        QPainter painter(&picture);
        painter.setClipRect(area);
        painter.fillRect(box, Qt::white);
        painter.setFont(font);
        painter.setPen(QApplication::palette().color(QPalette::WindowText));
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    }
    control_.pictureChanged(box.adjusted(-1, -1, 1, 1));
}
