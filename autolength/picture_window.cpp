/*
 * Turns picture pixels into grey levels: one pixel, a smoothed window at full resolution, or an
 * unsmoothed sample every few pixels. In each case the loaded colour replaces the picture's where
 * marks were drawn, so that drawn marks are not measured as part of the picture. Single levels
 * read along the edges and over a coarse grid then decide which greys count as background, kept as
 * a table of 256 flags that near() searches.
 */
#include "autolength/picture_window.h"

#include <QSysInfo>
#include <algorithm>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "bitmap/loaded_pixels.h"

namespace {

// OpenCV's own fixed-point luma weights, so that the samples agree with cvtColor.
int luma(int r, int g, int b) {
    // The weights add up to 16384, which is 2 to the 14th, so white stays 255 and the result fits
    // a byte. Adding 8192, half of that, rounds to nearest: pure red gives 1257437 >> 14 = 76.
    return (r * 4899 + g * 9617 + b * 1868 + 8192) >> 14;
}

int lumaOf(QRgb p) {
    return luma(qRed(p), qGreen(p), qBlue(p));
}

int pictureLuma(const QImage& picture, int x, int y) {
    const uchar* row = picture.constScanLine(y);
    switch (picture.format()) {
        case QImage::Format_RGB888: {
            const uchar* p = row + 3 * x;
            return luma(p[0], p[1], p[2]);
        }
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            // Alpha is ignored and premultiplied colours are taken as they stand, as the cvtColor
            // calls in smoothedGrey do.
            return lumaOf(reinterpret_cast<const QRgb*>(row)[x]);
        case QImage::Format_Grayscale8:
            return row[x];
        default:
            // Slower, but pixel() resolves other layouts, colour tables included.
            return lumaOf(picture.pixel(x, y));
    }
}

// The loaded colours of the pixels of `rect` where marks were drawn, into `grey` (its pixel
// (0, 0) at rect's top left), before smoothing.
void putLoaded(const PicturePixels& picture, const QRect& rect, cv::Mat& grey) {
    if (!picture.asLoaded || picture.asLoaded->empty())
        return;
    // The offsets are not checked here: they rely on forEachIn keeping to rect, and on grey being
    // as large as rect.
    picture.asLoaded->forEachIn(rect, [&](int x, int y, QRgb colour) {
        grey.at<uchar>(y - rect.top(), x - rect.left()) = static_cast<uchar>(lumaOf(colour));
    });
}

}  // namespace

// The level is unsmoothed, so it can differ from smoothedGrey at the same pixel. The position must
// lie inside the picture.
int lumaAt(const PicturePixels& picture, int x, int y) {
    if (picture.asLoaded && !picture.asLoaded->empty()) {
        if (const std::optional<QRgb> loaded = picture.asLoaded->at(x, y))
            return lumaOf(*loaded);
    }
    return pictureLuma(picture.image, x, y);
}

// The rect must lie wholly inside the picture, since the row pointers are taken from it without
// clamping. Whatever the format, the matrix returned owns its memory and does not depend on the
// picture afterwards.
cv::Mat smoothedGrey(const PicturePixels& pixels, const QRect& rect) {
    const QImage& picture = pixels.image;
    // cv::Mat wants a non-const pointer, but the rows are only read: the picture is never
    // detached.
    const auto rows = [&](int type, int bytesPerPixel) {
        uchar* first = const_cast<uchar*>(picture.constScanLine(rect.top())) +
                       static_cast<std::ptrdiff_t>(bytesPerPixel) * rect.left();
        // The wrapper borrows the picture's memory. It needs the picture's own line length because
        // rows can be padded: five RGB888 pixels take 15 bytes, but 16 with 32-bit alignment.
        return cv::Mat(rect.height(), rect.width(), type, first,
                       static_cast<std::size_t>(picture.bytesPerLine()));
    };
    cv::Mat grey;
    switch (picture.format()) {
        case QImage::Format_RGB888:
            cv::cvtColor(rows(CV_8UC3, 3), grey, cv::COLOR_RGB2GRAY);
            break;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            // 0xAARRGGBB words: B, G, R, A in memory on little-endian machines.
            cv::cvtColor(rows(CV_8UC4, 4), grey,
                         QSysInfo::ByteOrder == QSysInfo::LittleEndian ? cv::COLOR_BGRA2GRAY
                                                                       : cv::COLOR_RGBA2GRAY);
            break;
        case QImage::Format_Grayscale8:
            if (!pixels.asLoaded || pixels.asLoaded->empty()) {
                // The picture's own rows: smoothed into a new matrix.
                cv::Mat smoothed;
                // OpenCV sees only the window, so its outermost pixels are smoothed against copies
                // of themselves, not against the picture beyond.
                cv::GaussianBlur(rows(CV_8UC1, 1), smoothed, cv::Size(3, 3), 0, 0,
                                 cv::BORDER_REPLICATE);
                return smoothed;
            }
            // Cloned because putLoaded and the in-place blur write to grey, which would otherwise
            // be the picture's own memory.
            grey = rows(CV_8UC1, 1).clone();
            break;
        default: {
            // Only the window is converted, not the whole picture. The matrix below borrows this
            // image's memory, so the image has to outlive the cvtColor call.
            const QImage part = picture.copy(rect).convertToFormat(QImage::Format_RGB888);
            const cv::Mat wrapped(part.height(), part.width(), CV_8UC3,
                                  const_cast<uchar*>(part.constBits()),
                                  static_cast<std::size_t>(part.bytesPerLine()));
            cv::cvtColor(wrapped, grey, cv::COLOR_RGB2GRAY);
            break;
        }
    }
    // Done before the blur; afterwards the marks' colours would already have spread into the
    // pixels beside them.
    putLoaded(pixels, rect, grey);
    // In place: one window's worth of memory, not two.
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    return grey;
}

// Each sample is the top left pixel of a step by step block, not a mean. Sizes round up: a width
// of 10 at step 4 gives 3 columns, at offsets 0, 4 and 8, so the last one still lies inside rect.
// The step must be at least 1.
cv::Mat sampledGrey(const PicturePixels& pixels, const QRect& rect, int step) {
    const QImage& picture = pixels.image;
    const int cols = (rect.width() + step - 1) / step;
    const int rows = (rect.height() + step - 1) / step;
    cv::Mat grey(rows, cols, CV_8U);
    const QImage::Format format = picture.format();
    for (int j = 0; j < rows; ++j) {
        const int y = rect.top() + j * step;
        const uchar* row = picture.constScanLine(y);
        uchar* out = grey.ptr<uchar>(j);
        int x = rect.left();
        switch (format) {
            case QImage::Format_RGB888:
                for (int i = 0; i < cols; ++i, x += step) {
                    const uchar* p = row + 3 * x;
                    out[i] = static_cast<uchar>(luma(p[0], p[1], p[2]));
                }
                break;
            case QImage::Format_RGB32:
            case QImage::Format_ARGB32:
            case QImage::Format_ARGB32_Premultiplied:
                for (int i = 0; i < cols; ++i, x += step)
                    out[i] = static_cast<uchar>(lumaOf(reinterpret_cast<const QRgb*>(row)[x]));
                break;
            default:
                for (int i = 0; i < cols; ++i, x += step)
                    out[i] = static_cast<uchar>(pictureLuma(picture, x, y));
                break;
        }
    }
    if (pixels.asLoaded && !pixels.asLoaded->empty()) {
        // Only loaded pixels that fall on the sampling grid matter: at step 4, offset 8 goes to
        // column 2 and offset 9 is passed over.
        pixels.asLoaded->forEachIn(rect, [&](int x, int y, QRgb colour) {
            if ((x - rect.left()) % step == 0 && (y - rect.top()) % step == 0)
                grey.at<uchar>((y - rect.top()) / step, (x - rect.left()) / step) =
                    static_cast<uchar>(lumaOf(colour));
        });
    }
    return grey;
}

bool BackgroundLevels::near(int grey, int band) const {
    // Both ends are included and cut to the table: grey 3 with a band of 5 looks at levels 0 to 8.
    for (int l = std::max(0, grey - band); l <= std::min(255, grey + band); ++l) {
        if (level[static_cast<std::size_t>(l)])
            return true;
    }
    return false;
}

// A level becomes background in one of two ways: it is common along two opposite edges, or it is
// the commonest of a picture that it half fills. An object touching a single edge therefore does
// not make its own level background by the first way.
BackgroundLevels backgroundLevels(const PicturePixels& pixels) {
    BackgroundLevels result;
    const QImage& picture = pixels.image;
    if (picture.isNull())
        return result;
    // A level counts for an edge when this many of its samples lie within kSpread of it.
    constexpr double kShare = 0.1;
    constexpr int kSpread = 4;
    // Up to 2048 samples along each edge, a pixel in from it, each the mean of three pixels
    // across the edge's direction against the grain.
    using Histogram = std::array<int, 256>;
    const auto edge = [&](bool horizontal, int at) {
        Histogram h{};
        const int length = horizontal ? picture.width() : picture.height();
        const int across = horizontal ? picture.height() : picture.width();
        // Keeps the line inside pictures one or two pixels across, where one in from an edge may
        // be outside.
        const int line = std::clamp(at, 0, across - 1);
        const int step = std::max(1, length / 2048);
        for (int i = 0; i < length; i += step) {
            int sum = 0, n = 0;
            for (int d = -1; d <= 1; ++d) {
                const int j = std::clamp(line + d, 0, across - 1);
                sum += horizontal ? lumaAt(pixels, i, j) : lumaAt(pixels, j, i);
                ++n;
            }
            // Clamped rows or columns are counted again, so n is 3 even at the border. Half of n
            // rounds the mean: a sum of 302 gives 303 / 3 = 101.
            ++h[static_cast<std::size_t>((sum + n / 2) / n)];
        }
        return h;
    };
    const auto present = [&](const Histogram& h) {
        std::array<bool, 256> p{};
        int total = 0;
        for (int c : h)
            total += c;
        for (int level = 0; level < 256; ++level) {
            int near = 0;
            for (int l = std::max(0, level - kSpread); l <= std::min(255, level + kSpread); ++l)
                near += h[static_cast<std::size_t>(l)];
            // The share is taken over nine neighbouring levels, so noise does not split a
            // background into levels too rare to count. Of 1000 samples, 100 must lie within 4 of
            // the level, which may itself have none.
            p[static_cast<std::size_t>(level)] = near >= kShare * total && near > 0;
        }
        return p;
    };
    const auto top = present(edge(true, 1)), bottom = present(edge(true, picture.height() - 2));
    const auto left = present(edge(false, 1)), right = present(edge(false, picture.width() - 2));
    for (std::size_t l = 0; l < 256; ++l)
        result.level[l] = (top[l] && bottom[l]) || (left[l] && right[l]);

    // The commonest level over 96 x 96 samples of the whole picture, when it covers half of them.
    constexpr int kGrid = 96;
    Histogram histogram{};
    const int columns = std::min(kGrid, picture.width());
    const int rows = std::min(kGrid, picture.height());
    for (int j = 0; j < rows; ++j) {
        // Takes the middle of each grid cell: with a height of 960 the rows are 5, 15 and so on to
        // 955. The 64-bit product cannot overflow on tall pictures.
        const int y = static_cast<int>((2LL * j + 1) * picture.height() / (2LL * rows));
        for (int i = 0; i < columns; ++i) {
            const int x = static_cast<int>((2LL * i + 1) * picture.width() / (2LL * columns));
            ++histogram[static_cast<std::size_t>(lumaAt(pixels, x, y))];
        }
    }
    int best = 0, bestCount = -1;
    for (int level = 0; level < 256; ++level) {
        int count = 0;
        for (int l = std::max(0, level - kSpread); l <= std::min(255, level + kSpread); ++l)
            count += histogram[static_cast<std::size_t>(l)];
        // Ties go to the darkest level: in a picture of plain 100, levels 96 to 104 all gather
        // every sample and 96 is kept.
        if (count > bestCount) {
            bestCount = count;
            best = level;
        }
    }
    // With the full grid of 9216 samples, 4608 are enough. Only this one level is flagged, so
    // callers reach its neighbours through the band of near().
    if (2 * bestCount >= columns * rows)
        result.level[static_cast<std::size_t>(best)] = true;
    return result;
}
