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
    const QRect touched = rasterLine(control_.picture(), from, to, penColor_.rgb());
    if (!touched.isEmpty())
        control_.pictureChanged(touched);
}

void PictureSurface::textOut(int x, int y, const QString& text) {
    QImage& picture = control_.picture();
    if (picture.isNull())
        return;
    const QFont font = surfaceFont();
    const QFontMetrics metrics(font, &picture);
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    {
        QPainter painter(&picture);
        painter.fillRect(box, Qt::white);
        painter.setFont(font);
        painter.setPen(QApplication::palette().color(QPalette::WindowText));
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    }
    control_.pictureChanged(box.adjusted(-1, -1, 1, 1));
}
