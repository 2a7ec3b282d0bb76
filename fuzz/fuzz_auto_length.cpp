// Auto Length's measureBodyLength on small pictures the input describes, pressed where it says:
// a ground of one grey or colour, shapes on it (ellipses, strokes, rectangles, arcs, darker or
// lighter, antialiased or not), some noise, marks kept as loaded, then a press with its reach,
// sensitivity and tail setting, and now and then a cancellation part way. Every promise the
// header makes about the result is checked, and the picture must come back unchanged.

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "autolength/body_length.h"
#include "bitmap/loaded_pixels.h"
#include "fuzz/fuzz_check.h"

namespace {

// The input read a byte at a time, zeros once it runs out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    int next() { return at_ < size_ ? data_[at_++] : 0; }
    int next(int below) { return below > 0 ? next() % below : 0; }
    bool left() const { return at_ < size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

QImage::Format formatOf(int choice) {
    switch (choice % 4) {
        case 0:
            return QImage::Format_RGB888;
        case 1:
            return QImage::Format_RGB32;
        case 2:
            return QImage::Format_Grayscale8;
        default:
            return QImage::Format_ARGB32;
    }
}

QImage pictureFrom(Bytes& in) {
    const int width = 1 + in.next(128);
    const int height = 1 + in.next(128);
    QImage picture(width, height, QImage::Format_RGB32);
    const int ground = in.next();
    picture.fill(qRgb(ground, ground, std::min(255, ground + in.next(16))));
    {
        QPainter p(&picture);
        const int shapes = in.next(8);
        for (int i = 0; i < shapes; ++i) {
            const int kind = in.next(4);
            const QPointF centre(in.next(width + 16) - 8, in.next(height + 16) - 8);
            const double length = 1 + in.next(160), across = 1 + in.next(48);
            const double degrees = in.next(360);
            const int level = in.next();
            p.setRenderHint(QPainter::Antialiasing, in.next(2) == 1);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(level, level, level));
            p.save();
            p.translate(centre);
            p.rotate(degrees);
            switch (kind) {
                case 0:
                    p.drawEllipse(QRectF(-length / 2, -across / 2, length, across));
                    break;
                case 1:
                    p.drawRect(QRectF(-length / 2, -across / 2, length, across));
                    break;
                case 2:
                    p.setPen(QPen(QColor(level, level, level), across / 8 + 0.5, Qt::SolidLine,
                                  Qt::RoundCap));
                    p.drawLine(QPointF(0, 0), QPointF(length, 0));
                    break;
                default: {
                    QPainterPath arc;
                    arc.arcMoveTo(QRectF(-length, -length, 2 * length, 2 * length), 0);
                    arc.arcTo(QRectF(-length, -length, 2 * length, 2 * length), 0,
                              in.next(360) - 180);
                    p.setBrush(Qt::NoBrush);
                    p.setPen(QPen(QColor(level, level, level), across / 4 + 1, Qt::SolidLine,
                                  Qt::RoundCap));
                    p.drawPath(arc);
                    break;
                }
            }
            p.restore();
        }
    }
    // Noise: a grain of up to +-15 levels, a byte of the input for each of a few rows.
    const int grain = in.next(16);
    if (grain > 0) {
        for (int y = 0; y < height; ++y) {
            const int seed = in.next();
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int d = ((seed * 31 + x * 17 + y * 7) % (2 * grain + 1)) - grain;
                const QRgb c = row[x];
                const auto add = [d](int v) { return std::clamp(v + d, 0, 255); };
                row[x] = qRgb(add(qRed(c)), add(qGreen(c)), add(qBlue(c)));
            }
        }
    }
    return picture.convertToFormat(formatOf(in.next()));
}

bool known(const QString& reason) {
    for (const char* text :
         {kNoObjectHere, kObjectTooLarge, kObjectsCross, kFaintOutline, kCancelled}) {
        if (reason == QString::fromLatin1(text))
            return true;
    }
    return false;
}

void checkResult(const BodyLength& r, const QImage& picture, const BodyOptions& options) {
    const QRectF area = QRectF(picture.rect()).adjusted(-1, -1, 1, 1);
    FUZZ_CHECK(r.window.isEmpty() || picture.rect().contains(r.window));
    if (!r.midline) {
        FUZZ_CHECK(known(r.reason));
        FUZZ_CHECK(r.outline.empty() && r.area == 0 && r.feret == 0 && r.notes == 0);
        if (r.reason == QString::fromLatin1(kCancelled))
            FUZZ_CHECK(static_cast<bool>(options.cancelled));
        return;
    }
    FUZZ_CHECK(r.reason.isEmpty());
    const std::vector<QPointF>& points = r.midline->points;
    FUZZ_CHECK(points.size() >= 2);
    double length = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        FUZZ_CHECK(std::isfinite(points[i].x()) && std::isfinite(points[i].y()));
        FUZZ_CHECK(area.contains(points[i]));
        if (i > 0)
            length += QLineF(points[i - 1], points[i]).length();
    }
    FUZZ_CHECK(std::abs(length - r.midline->length) <= 1e-6 * std::max(1.0, length));
    FUZZ_CHECK(!r.outline.empty());
    for (const QPointF& p : r.outline)
        FUZZ_CHECK(area.contains(p));
    FUZZ_CHECK(r.area >= 1 && r.area <= double(picture.width()) * picture.height());
    FUZZ_CHECK(r.feret >= 1 && r.feret <= std::hypot(picture.width(), picture.height()) + 2);
    FUZZ_CHECK(QRectF(picture.rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(r.bounds));
    if (!options.countTailAppendages)
        FUZZ_CHECK(!(r.notes & kTailAppendageCounted));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const QImage picture = pictureFrom(in);
    const qint64 key = picture.cacheKey();
    const QImage before = picture.copy();

    // Marks drawn since, kept as loaded: a few pixels whose loaded colour is the picture's own
    // but for a flip of some bits.
    LoadedPixels loaded;
    const int marks = in.next(4);
    if (marks > 0) {
        QImage marked = picture.copy();
        for (int i = 0; i < 8 * marks; ++i) {
            const int x = in.next(picture.width()), y = in.next(picture.height());
            marked.setPixel(x, y, marked.pixel(x, y) ^ 0x00ffffffu);
        }
        loaded.keepBeforeReplacing(marked, picture);
    }

    BodyOptions options;
    options.reach = in.next(64) - 4;
    options.sensitivity = in.next(5) / 4.0 - (in.next(8) == 0 ? 0.5 : 0);
    options.countTailAppendages = in.next(2) == 1;
    options.asLoaded = marks > 0 ? &loaded : nullptr;
    const int cancelAfter = in.next(8);
    int asked = 0;
    if (cancelAfter > 0)
        options.cancelled = [&] { return ++asked >= cancelAfter; };
    const QPoint press(in.next(picture.width() + 8) - 4, in.next(picture.height() + 8) - 4);

    const BodyLength r = measureBodyLength(picture, press, options);
    checkResult(r, picture, options);
    // The old call means the same as the options with only the reach.
    if (cancelAfter == 0 && marks == 0 && options.sensitivity == 0 &&
        !options.countTailAppendages) {
        const BodyLength same = measureBodyLength(picture, press, options.reach);
        FUZZ_CHECK(same.reason == r.reason);
        FUZZ_CHECK(same.midline.has_value() == r.midline.has_value());
        if (same.midline)
            FUZZ_CHECK(same.midline->points == r.midline->points);
    }
    // Read only: the picture unchanged and not detached.
    FUZZ_CHECK(picture.cacheKey() == key);
    FUZZ_CHECK(picture == before);
    return 0;
}
