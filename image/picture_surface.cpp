#include "image/picture_surface.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "bitmap/line_raster.h"

namespace {

QFont surfaceFont() {
    QFont font = QGuiApplication::font();
    font.setPointSize(8);
    return font;
}

// What one click drew: taken off and put back on the pixels it was drawn on. The measurement
// starts a new history whenever another picture is shown, so these are always the same picture.
class SurfaceChange : public DrawingChange {
public:
    SurfaceChange(PixelJournal journal, LazyPictureCopy& pixels,
                  std::function<void(const QRect&)> changed)
        : journal_(std::move(journal)), pixels_(pixels), changed_(std::move(changed)) {}

    void takeOff() override { repaint(journal_.takeOff(pixels_.drawable())); }
    void putBack() override { repaint(journal_.putBack(pixels_.drawable())); }
    std::size_t bytes() const override { return sizeof(*this) + journal_.bytes(); }

private:
    void repaint(const QRect& rect) {
        if (!rect.isEmpty())
            changed_(rect.adjusted(-1, -1, 1, 1));
    }

    PixelJournal journal_;
    LazyPictureCopy& pixels_;
    std::function<void(const QRect&)> changed_;
};

}  // namespace

void PictureSurface::reset() {
    penColor_ = Qt::black;
    pen_ = QPoint(0, 0);
    kept_.reset();
}

void PictureSurface::startKeeping() {
    kept_ = std::make_unique<PixelJournal>();
}

std::unique_ptr<DrawingChange> PictureSurface::takeKept() {
    if (!kept_)
        return nullptr;
    PixelJournal journal = std::move(*kept_);
    kept_.reset();
    journal.shrinkToFit();
    return std::make_unique<SurfaceChange>(std::move(journal), pixels_, changed_);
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
    if (kept_)
        kept_->keepLine(pixels_.drawable(), from, to, penColor_.rgb());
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
    const QImage before = kept_ ? picture.copy(area) : QImage();
    {
        QPainter painter(&picture);
        painter.setClipRect(area);
        painter.fillRect(box, Qt::white);
        painter.setFont(font);
        painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    }
    if (kept_)
        kept_->keepPatch(picture, area, before);
    changed_(box.adjusted(-1, -1, 1, 1));
}
