#include "image/image_control.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resize(129, 129);
}

void ImageControl::setPicture(const QImage& image) {
    picture_ = LazyPictureCopy(image);
    hasPicture_ = true;
    surface_.reset();
    if (autoSize_)
        resize(picture_.size());
    update();
}

PictureSurface& ImageControl::Canvas() {
    if (!hasPicture_) {
        QImage white(size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        picture_ = LazyPictureCopy(white);
        hasPicture_ = true;
        update();
    }
    return surface_;
}

void ImageControl::setAutoSize(bool on) {
    autoSize_ = on;
    if (autoSize_ && hasPicture_)
        resize(picture_.size());
}

void ImageControl::drawPictureOnto(QImage& target) {
    if (picture_.writeTakenInto(target))
        return;
    const QImage& shown = picture_.complete();
    if (shown.size() == target.size() && shown.format() == target.format()) {
        target = shown;
    } else if (!target.isNull() && !shown.isNull()) {
        QPainter painter(&target);
        painter.drawImage(0, 0, shown);
    }
}

void ImageControl::setAreaSize(const QSize& size) {
    resize(size);
}

void ImageControl::paintEvent(QPaintEvent* event) {
    const QRect exposed = event->rect() & picture_.rect();
    if (exposed.isEmpty())
        return;
    QPainter painter(this);
    picture_.paint(exposed, [&](const QImage& source, const QRect& band) {
        painter.drawImage(band.topLeft(), source, band);
    });
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Q_EMIT mousePressed(at.x(), at.y());
}
