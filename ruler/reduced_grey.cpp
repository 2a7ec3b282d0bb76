#include "ruler/reduced_grey.h"

#include <QSysInfo>
#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bitmap/loaded_pixels.h"

namespace {

// The colour of pixel x of `row` as R, G, B (all three the level on a grey picture).
void addColour(const QImage& picture, const uchar* row, int x, int sign, int sums[3]) {
    if (picture.format() == QImage::Format_Grayscale8) {
        for (int c = 0; c < 3; ++c)
            sums[c] += sign * row[x];
    } else if (picture.format() == QImage::Format_RGB888) {
        for (int c = 0; c < 3; ++c)
            sums[c] += sign * row[3 * x + c];
    } else {
        const QRgb p = reinterpret_cast<const QRgb*>(row)[x];
        sums[0] += sign * qRed(p);
        sums[1] += sign * qGreen(p);
        sums[2] += sign * qBlue(p);
    }
}

// The blocks of `grey` (reduced by `factor`) that hold pixels kept in `asLoaded`, made again
// from the colours as loaded.
void restoreLoaded(const QImage& picture, int factor, const LoadedPixels& asLoaded, cv::Mat& grey) {
    const QRect blocks(0, 0, grey.cols * factor, grey.rows * factor);
    std::vector<QPoint> marked;  // blocks, in order of rows
    asLoaded.forEachIn(blocks,
                       [&](int x, int y, QRgb) { marked.emplace_back(x / factor, y / factor); });
    const auto before = [](QPoint a, QPoint b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    };
    std::sort(marked.begin(), marked.end(), before);
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    if (marked.empty())
        return;
    cv::Mat means(static_cast<int>(marked.size()), 1, CV_8UC3);
    const int n = factor * factor;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const QRect block(marked[i].x() * factor, marked[i].y() * factor, factor, factor);
        int sums[3] = {0, 0, 0};
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x)
                addColour(picture, picture.constScanLine(y), x, 1, sums);
        asLoaded.forEachIn(block, [&](int x, int y, QRgb loaded) {
            addColour(picture, picture.constScanLine(y), x, -1, sums);
            sums[0] += qRed(loaded);
            sums[1] += qGreen(loaded);
            sums[2] += qBlue(loaded);
        });
        uchar* mean = means.ptr<uchar>(static_cast<int>(i));
        for (int c = 0; c < 3; ++c)
            mean[c] = static_cast<uchar>((sums[c] + n / 2) / n);
    }
    cv::Mat levels;
    cv::cvtColor(means, levels, cv::COLOR_RGB2GRAY);
    for (std::size_t i = 0; i < marked.size(); ++i)
        grey.at<uchar>(marked[i].y(), marked[i].x()) = levels.at<uchar>(static_cast<int>(i));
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
    if (asLoaded && !asLoaded->empty()) {
        cv::Mat grey = reducedGrey(picture, factor);
        if (!grey.empty())
            restoreLoaded(picture.format() == QImage::Format_Grayscale8 ||
                                  picture.format() == QImage::Format_RGB888 ||
                                  picture.format() == QImage::Format_RGB32 ||
                                  picture.format() == QImage::Format_ARGB32 ||
                                  picture.format() == QImage::Format_ARGB32_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB888),
                          factor, *asLoaded, grey);
        return grey;
    }
    if (picture.format() != QImage::Format_RGB888 && picture.format() != QImage::Format_RGB32 &&
        picture.format() != QImage::Format_ARGB32 &&
        picture.format() != QImage::Format_ARGB32_Premultiplied &&
        picture.format() != QImage::Format_Grayscale8)
        return reducedGrey(picture.convertToFormat(QImage::Format_RGB888), factor);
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
    if (factor == 1)
        reduced = blocks;
    else
        cv::resize(blocks, reduced, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    if (code < 0)
        return factor == 1 ? reduced.clone() : reduced;
    cv::Mat grey;
    cv::cvtColor(reduced, grey, code);
    return grey;
}
