#include "autolength/picture_window.h"

#include <QSysInfo>
#include <algorithm>
#include <array>

#include <opencv2/imgproc.hpp>

namespace {

// OpenCV's own fixed-point luma weights, so that the samples agree with cvtColor.
int luma(int r, int g, int b) {
    return (r * 4899 + g * 9617 + b * 1868 + 8192) >> 14;
}

int lumaAt(const QImage& picture, int x, int y) {
    const uchar* row = picture.constScanLine(y);
    switch (picture.format()) {
        case QImage::Format_RGB888: {
            const uchar* p = row + 3 * x;
            return luma(p[0], p[1], p[2]);
        }
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: {
            const QRgb p = reinterpret_cast<const QRgb*>(row)[x];
            return luma(qRed(p), qGreen(p), qBlue(p));
        }
        case QImage::Format_Grayscale8:
            return row[x];
        default: {
            const QRgb p = picture.pixel(x, y);
            return luma(qRed(p), qGreen(p), qBlue(p));
        }
    }
}

}  // namespace

cv::Mat smoothedGrey(const QImage& picture, const QRect& rect) {
    // cv::Mat wants a non-const pointer, but the rows are only read: the picture is never
    // detached.
    const auto rows = [&](int type, int bytesPerPixel) {
        uchar* first = const_cast<uchar*>(picture.constScanLine(rect.top())) +
                       static_cast<std::ptrdiff_t>(bytesPerPixel) * rect.left();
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
        case QImage::Format_Grayscale8: {
            // The picture's own rows: smoothed into a new matrix.
            cv::Mat smoothed;
            cv::GaussianBlur(rows(CV_8UC1, 1), smoothed, cv::Size(3, 3), 0, 0,
                             cv::BORDER_REPLICATE);
            return smoothed;
        }
        default: {
            const QImage part = picture.copy(rect).convertToFormat(QImage::Format_RGB888);
            const cv::Mat wrapped(part.height(), part.width(), CV_8UC3,
                                  const_cast<uchar*>(part.constBits()),
                                  static_cast<std::size_t>(part.bytesPerLine()));
            cv::cvtColor(wrapped, grey, cv::COLOR_RGB2GRAY);
            break;
        }
    }
    // In place: one window's worth of memory, not two.
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    return grey;
}

cv::Mat sampledGrey(const QImage& picture, const QRect& rect, int step) {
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
                for (int i = 0; i < cols; ++i, x += step) {
                    const QRgb p = reinterpret_cast<const QRgb*>(row)[x];
                    out[i] = static_cast<uchar>(luma(qRed(p), qGreen(p), qBlue(p)));
                }
                break;
            default:
                for (int i = 0; i < cols; ++i, x += step)
                    out[i] = static_cast<uchar>(lumaAt(picture, x, y));
                break;
        }
    }
    return grey;
}

int sheetLevel(const QImage& picture) {
    if (picture.isNull())
        return -1;
    // 96 x 96 samples: a few thousand scattered reads even of a 139 Mpx scan.
    constexpr int kGrid = 96;
    std::array<int, 256> histogram{};
    const int columns = std::min(kGrid, picture.width());
    const int rows = std::min(kGrid, picture.height());
    for (int j = 0; j < rows; ++j) {
        const int y = static_cast<int>((2LL * j + 1) * picture.height() / (2LL * rows));
        for (int i = 0; i < columns; ++i) {
            const int x = static_cast<int>((2LL * i + 1) * picture.width() / (2LL * columns));
            ++histogram[static_cast<std::size_t>(lumaAt(picture, x, y))];
        }
    }
    // The peak of the histogram smoothed over 5 levels: the sheet's tone, its grain and shading.
    int best = 0;
    int bestCount = -1;
    for (int level = 0; level < 256; ++level) {
        int count = 0;
        for (int l = std::max(0, level - 2); l <= std::min(255, level + 2); ++l)
            count += histogram[static_cast<std::size_t>(l)];
        if (count > bestCount) {
            bestCount = count;
            best = level;
        }
    }
    return best;
}
