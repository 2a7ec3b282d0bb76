#include "ruler/reduced_grey.h"

#include <QSysInfo>
#include <cmath>

#include <opencv2/imgproc.hpp>

int reductionFactor(QSize size) {
    const long long pixels = static_cast<long long>(size.width()) * size.height();
    int factor = 1;
    while (pixels / (static_cast<long long>(factor) * factor) > kReducedPixels)
        ++factor;
    return factor;
}

cv::Mat reducedGrey(const QImage& picture, int factor) {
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
