// Draws the bundled example picture: a scan-like 2400 x 1600 sheet with a millimetre ruler and a
// few small dark animals, large enough to be shown reduced, saved as a quality-90 JPEG.
//
//     make_example <output.jpg>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtMath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "support/jpeg_writer.h"

namespace {

constexpr int kWidth = 2400;
constexpr int kHeight = 1600;
constexpr int kPixelsPerMm = 12;
constexpr int kQuality = 90;

// Paper with a faint uneven tone and grain, as a flatbed scanner gives it. Fixed seed: the
// bundled file comes out the same on every run.
void drawPaper(QImage& image) {
    QRandomGenerator random(20240611);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double tone = 3.0 * std::sin(x / 310.0) * std::cos(y / 270.0) - y / 400.0;
            const int grain = random.bounded(-2, 3);
            const int v = qRound(tone) + grain;
            row[x] = qRgb(236 + v, 231 + v, 219 + v);
        }
    }
}

// A transparent ruler lying along the bottom edge, ticks every millimetre, longer every 5 and 10.
void drawRuler(QPainter& p) {
    const int top = kHeight - 150;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(246, 246, 240));
    p.drawRect(QRect(20, top, kWidth - 40, 130));
    p.setPen(QPen(QColor(120, 120, 115), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(20, top, kWidth - 40, 130));

    const int zero = 60;
    const int lastMm = (kWidth - 2 * zero) / kPixelsPerMm;
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(24);
    p.setFont(font);
    for (int mm = 0; mm <= lastMm; ++mm) {
        const int x = zero + mm * kPixelsPerMm;
        const int length = mm % 10 == 0 ? 48 : mm % 5 == 0 ? 32 : 18;
        p.setPen(QPen(QColor(25, 25, 25), 2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(x, top + 1, x, top + 1 + length);
        if (mm % 10 == 0) {
            const QString label = QString::number(mm / 10);
            p.drawText(QRect(x - 30, top + 54, 60, 30), Qt::AlignCenter, label);
        }
    }
    p.drawText(QRect(kWidth - 140, top + 90, 100, 30), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("cm"));
}

const QColor kBody(58, 40, 30);
const QColor kSheen(96, 70, 52);

// A worm bent along a cubic curve from `from` to `to`, `thickness` pixels wide.
void drawWorm(QPainter& p, QPointF from, QPointF c1, QPointF c2, QPointF to, qreal thickness) {
    QPainterPath path(from);
    path.cubicTo(c1, c2, to);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBody, thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(kSheen, thickness / 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
}

// A copepod-like animal: an oval body `length` long at `angle` degrees, a thin tail and two
// antennae.
void drawCopepod(QPainter& p, QPointF centre, qreal length, qreal angle) {
    p.save();
    p.translate(centre);
    p.rotate(angle);
    const qreal half = length / 2;
    p.setPen(QPen(kBody, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(half * 0.55, 0), QPointF(half * 1.25, -4));
    p.drawLine(QPointF(half * 1.25, -4), QPointF(half * 1.45, -10));
    p.drawLine(QPointF(half * 1.25, -4), QPointF(half * 1.45, 4));
    QPainterPath antennae;
    antennae.moveTo(-half * 0.8, -half * 0.2);
    antennae.quadTo(-half * 1.1, -half * 0.9, -half * 0.3, -half * 1.1);
    antennae.moveTo(-half * 0.8, half * 0.2);
    antennae.quadTo(-half * 1.1, half * 0.9, -half * 0.3, half * 1.1);
    p.setPen(QPen(kBody, 2));
    p.drawPath(antennae);
    p.setPen(Qt::NoPen);
    p.setBrush(kBody);
    p.drawEllipse(QRectF(-half, -half * 0.32, half * 1.6, half * 0.64));
    p.setBrush(kSheen);
    p.drawEllipse(QRectF(-half * 0.7, -half * 0.1, half * 0.9, half * 0.16));
    p.restore();
}

void drawAnimals(QPainter& p) {
    const qreal mm = kPixelsPerMm;
    drawWorm(p, {310, 260}, {345, 215}, {390, 300}, {440, 250}, 0.9 * mm);
    drawWorm(p, {1450, 400}, {1475, 460}, {1425, 500}, {1465, 555}, 0.8 * mm);
    drawWorm(p, {1900, 1100}, {1940, 1080}, {1960, 1125}, {2005, 1110}, 0.7 * mm);
    drawCopepod(p, {820, 900}, 7 * mm, 25);
    drawCopepod(p, {1100, 250}, 5 * mm, -70);
    drawCopepod(p, {480, 1180}, 9 * mm, 160);
}

}  // namespace

int main(int argc, char** argv) {
    // Text needs a QGuiApplication; no display is needed for drawing on an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example <output.jpg>\n");
        return 2;
    }

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    drawPaper(image);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawAnimals(p);
        drawRuler(p);
    }

    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    try {
        writeJpegFile(QString::fromLocal8Bit(argv[1]),
                      {kWidth, kHeight, JpegRows::Rgb, JpegStorage::YCbCr, kQuality, false, true},
                      [&](int y, unsigned char* row) {
                          std::memcpy(row, rgb.constScanLine(y), std::size_t(kWidth) * 3);
                      });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_example: %s\n", e.what());
        return 1;
    }
    return 0;
}
