/*
 * Draws reference text with QPainter and compares pictures pixel by pixel. Measuring and drawing
 * share one font and one set of flags, so the white box and the text in it agree. Font and colour
 * are read from the application at each call, so an expected picture must be made while the
 * DistinctTextStyle it should match is alive.
 */
#include "tests/gui/surface_text.h"

#include <QApplication>
#include <QPainter>
#include <string>

const QColor DistinctTextStyle::kWindowText(0x10, 0x60, 0x58);

DistinctTextStyle::DistinctTextStyle()
    : font_(QApplication::font()), palette_(QApplication::palette()) {
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 12));
    QPalette palette = palette_;
    palette.setColor(QPalette::WindowText, kWindowText);
    QApplication::setPalette(palette);
}

DistinctTextStyle::~DistinctTextStyle() {
    QApplication::setPalette(palette_);
    QApplication::setFont(font_);
}

namespace {

QFont eightPoints() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

constexpr int kTopLeft = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;

}  // namespace

QRect surfaceTextBox(const QImage& picture, QPoint at, const QString& text) {
    // Point sizes become pixels through the device's resolution, so the measuring image takes the
    // picture's dots per metre; one pixel is enough, since nothing is drawn on it.
    QImage device(1, 1, picture.format());
    device.setDotsPerMeterX(picture.dotsPerMeterX());
    device.setDotsPerMeterY(picture.dotsPerMeterY());
    QPainter painter(&device);
    painter.setFont(eightPoints());
    return painter.boundingRect(QRect(at, QSize(0, 0)), kTopLeft, text);
}

QImage withSurfaceText(QImage picture, QPoint at, const QString& text) {
    const QRect box = surfaceTextBox(picture, at, text);
    QPainter painter(&picture);
    painter.fillRect(box, Qt::white);
    painter.setFont(eightPoints());
    painter.setPen(QApplication::palette().color(QPalette::WindowText));
    painter.drawText(box, kTopLeft, text);
    // The painter lets go of the picture before it is moved into the result.
    painter.end();
    return picture;
}

std::string differenceWithin(const QImage& actual, const QImage& expected, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The mask drops the alpha byte, so only red, green and blue count.
            const QRgb a = actual.pixel(x, y) & 0xffffff, e = expected.pixel(x, y) & 0xffffff;
            if (a != e) {
                return "(" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + QString::number(a, 16).toStdString() + " instead of " +
                       QString::number(e, 16).toStdString();
            }
        }
    }
    return "";
}
