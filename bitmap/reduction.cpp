#include "bitmap/reduction.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kFrameWidth = 1000;
constexpr int kFrameHeight = 650;

// Source index for each of `count` outputs spread over `sourceCount` inputs.
std::vector<int> sourceIndices(int count, int sourceCount) {
    std::vector<int> indices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        indices[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<qint64>(i) * sourceCount / count);
    }
    return indices;
}

// floor(a / b) for b > 0.
qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The source index of output i, as sourceIndices() takes it, for any i.
int sourceIndex(int i, int count, int sourceCount) {
    return static_cast<int>(floorDiv(qint64(i) * sourceCount, count));
}

// The last output whose source index is at most `source`: outputs i take floor(i * n / count),
// which is at most source while i * n < (source + 1) * count.
int outputIndex(int source, int count, int sourceCount) {
    return static_cast<int>(floorDiv((qint64(source) + 1) * count - 1, sourceCount));
}

}  // namespace

QPoint fullSizePixel(QPoint reduced, QSize full, QSize reducedSize) {
    if (reducedSize.isEmpty() || full.isEmpty())
        return reduced;
    return {sourceIndex(reduced.x(), reducedSize.width(), full.width()),
            sourceIndex(reduced.y(), reducedSize.height(), full.height())};
}

QPoint reducedPixel(QPoint pixel, QSize full, QSize reducedSize) {
    if (reducedSize.isEmpty() || full.isEmpty())
        return pixel;
    return {outputIndex(pixel.x(), reducedSize.width(), full.width()),
            outputIndex(pixel.y(), reducedSize.height(), full.height())};
}

double reductionFactor(int width, int height) {
    // The factor passes through a double on purpose: rounding it there is what makes the limiting
    // side one pixel short in some cases, and those are the sizes that must come out.
    double f = 0;
    if (height > kFrameHeight) {
        f = static_cast<double>(static_cast<long double>(height) / kFrameHeight);
    }
    if (width > kFrameWidth && static_cast<long double>(width) / kFrameWidth > f) {
        f = static_cast<double>(static_cast<long double>(width) / kFrameWidth);
    }
    return f > 1 ? f : 1;
}

QSize reducedSize(int width, int height) {
    const double f = reductionFactor(width, height);
    if (f > 1) {
        const long double factor = f;
        const auto reducedHeight =
            static_cast<int>(std::trunc(static_cast<long double>(height) / factor));
        const auto reducedWidth =
            static_cast<int>(std::trunc(static_cast<long double>(width) / factor));
        return {reducedWidth, reducedHeight};
    }
    return {width, height};
}

QImage stretchNearest(const QImage& source, QSize size) {
    if (source.isNull() || size.isEmpty()) {
        return {};
    }
    if (source.format() != QImage::Format_RGB888 && source.format() != QImage::Format_RGB32) {
        return stretchNearest(source.convertToFormat(QImage::Format_RGB32), size);
    }
    if (size == source.size()) {
        // Implicitly shared for RGB32: the deep copy waits until someone draws on it.
        return source.convertToFormat(QImage::Format_RGB32);
    }

    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) {
        return out;
    }
    const std::vector<int> columns = sourceIndices(size.width(), source.width());
    const std::vector<int> rows = sourceIndices(size.height(), source.height());
    const bool rgb888 = source.format() == QImage::Format_RGB888;
    for (int y = 0; y < size.height(); ++y) {
        const uchar* in = source.constScanLine(rows[static_cast<std::size_t>(y)]);
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (y > 0 && rows[static_cast<std::size_t>(y)] == rows[static_cast<std::size_t>(y) - 1]) {
            // Enlarging repeats source rows: copy the row just made.
            std::memcpy(target, out.constScanLine(y - 1),
                        static_cast<std::size_t>(size.width()) * 4);
            continue;
        }
        if (rgb888) {
            for (int x = 0; x < size.width(); ++x) {
                const uchar* p = in + 3 * columns[static_cast<std::size_t>(x)];
                target[x] = qRgb(p[0], p[1], p[2]);
            }
        } else {
            const auto* pixels = reinterpret_cast<const QRgb*>(in);
            for (int x = 0; x < size.width(); ++x) {
                target[x] = pixels[columns[static_cast<std::size_t>(x)]] | 0xff000000u;
            }
        }
    }
    return out;
}
