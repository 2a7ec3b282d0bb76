#include "ruler/reduced_grey.h"

#include <QSysInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bitmap/loaded_pixels.h"

namespace {

// Writes `colour` into the pixel at `p` of a picture's rows of `type` (RGB888 bytes, 0xAARRGGBB
// words, or grey levels).
void putColour(uchar* p, int type, QRgb colour) {
    if (type == CV_8UC1) {
        *p = static_cast<uchar>(qRed(colour));
    } else if (type == CV_8UC3) {
        p[0] = static_cast<uchar>(qRed(colour));
        p[1] = static_cast<uchar>(qGreen(colour));
        p[2] = static_cast<uchar>(qBlue(colour));
    } else {
        std::memcpy(p, &colour, sizeof colour);
    }
}

// The blocks of `reduced` (`blocks` reduced by `factor`) that hold pixels kept in `asLoaded`,
// made again as `reduced` was made but from the colours as loaded.
void restoreLoaded(const cv::Mat& blocks, int factor, const LoadedPixels& asLoaded,
                   cv::Mat& reduced) {
    std::vector<QPoint> marked;
    asLoaded.forEachIn(QRect(0, 0, blocks.cols, blocks.rows),
                       [&](int x, int y, QRgb) { marked.emplace_back(x / factor, y / factor); });
    const auto before = [](QPoint a, QPoint b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    };
    std::sort(marked.begin(), marked.end(), before);
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    const int type = blocks.type();
    const std::size_t pixelBytes = blocks.elemSize();
    cv::Mat block, mean;
    for (const QPoint& m : marked) {
        const cv::Rect rect(m.x() * factor, m.y() * factor, factor, factor);
        blocks(rect).copyTo(block);
        asLoaded.forEachIn(QRect(rect.x, rect.y, factor, factor), [&](int x, int y, QRgb colour) {
            putColour(block.ptr(y - rect.y) + pixelBytes * (x - rect.x), type, colour);
        });
        if (factor == 1)
            mean = block;
        else
            cv::resize(block, mean, cv::Size(1, 1), 0, 0, cv::INTER_AREA);
        std::memcpy(reduced.ptr(m.y()) + pixelBytes * m.x(), mean.ptr(0), pixelBytes);
    }
}

}  // namespace

int reductionFactor(QSize size) {
    const long long pixels = static_cast<long long>(size.width()) * size.height();
    int factor = 1;
    while (pixels / (static_cast<long long>(factor) * factor) > kReducedPixels)
        ++factor;
    return factor;
}

cv::Mat reducedGrey(const QImage& picture, int factor, const LoadedPixels* asLoaded) {
    if (picture.format() != QImage::Format_RGB888 && picture.format() != QImage::Format_RGB32 &&
        picture.format() != QImage::Format_ARGB32 &&
        picture.format() != QImage::Format_ARGB32_Premultiplied &&
        picture.format() != QImage::Format_Grayscale8)
        return reducedGrey(picture.convertToFormat(QImage::Format_RGB888), factor, asLoaded);
    const int width = picture.width() / factor;
    const int height = picture.height() / factor;
    if (width == 0 || height == 0)
        return {};
    int type = CV_8UC3;
    int code = cv::COLOR_RGB2GRAY;
    if (picture.format() == QImage::Format_Grayscale8) {
        type = CV_8UC1;
        code = -1;
    } else if (picture.format() != QImage::Format_RGB888) {
        // 0xAARRGGBB words: B, G, R, A in memory on little-endian machines.
        type = CV_8UC4;
        code = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? cv::COLOR_BGRA2GRAY
                                                             : cv::COLOR_RGBA2GRAY;
    }
    // The rows are only read: the picture is never detached.
    const cv::Mat whole(picture.height(), picture.width(), type,
                        const_cast<uchar*>(picture.constBits()),
                        static_cast<std::size_t>(picture.bytesPerLine()));
    // The blocks that fit: an exact whole factor takes OpenCV's fast path of block means.
    const cv::Mat blocks = whole(cv::Rect(0, 0, width * factor, height * factor));
    cv::Mat reduced;
    const bool marked = asLoaded && !asLoaded->empty();
    if (factor == 1)
        reduced = marked ? blocks.clone() : blocks;
    else
        cv::resize(blocks, reduced, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    // Where marks were drawn since, their blocks from the colours as loaded: each block's mean
    // is its own (a whole factor), so the same as though no mark had been drawn.
    if (marked)
        restoreLoaded(blocks, factor, *asLoaded, reduced);
    if (code < 0)
        return factor == 1 ? reduced.clone() : reduced;
    cv::Mat grey;
    cv::cvtColor(reduced, grey, code);
    return grey;
}
