#include "autolength/object_seeds.h"

#include <algorithm>
#include <cmath>

#include <QLineF>

#include <opencv2/imgproc.hpp>

#include "autolength/local_background.h"

namespace {

// Seeds are chosen on a copy of the object reduced to about this many pixels.
constexpr double kWorkingPixels = 1 << 20;
// A piece left over is a body's when it is at least this share of the object's widest part
// thick: a press measures thinner parts as appendages.
constexpr double kBodyShare = 1.0 / 3;
// What a measured midline explains: up to this many times the widest half width beside it.
constexpr double kCorridor = 1.5;
// A large object's classes are read this many rows at a time.
constexpr int kBandRows = 256;

int scaleFor(const QRect& box) {
    const double area = static_cast<double>(box.width()) * box.height();
    return std::max(1, static_cast<int>(std::ceil(std::sqrt(area / kWorkingPixels))));
}

// The thickest pixel of `distance` (a distance transform), and its distance from the outline.
std::pair<cv::Point, double> thickest(const cv::Mat& distance) {
    cv::Point at(-1, -1);
    double best = 0;
    cv::minMaxLoc(distance, nullptr, &best, nullptr, &at);
    return {best > 0 ? at : cv::Point(-1, -1), best};
}

}  // namespace

std::int64_t ObjectSeeds::bytesFor(const FoundObject& object) {
    const std::int64_t area =
        static_cast<std::int64_t>(object.box.width() + 2) * (object.box.height() + 2);
    const int s = scaleFor(object.box);
    // The mask at full resolution, a band of classes; the working copy, its distances (4 bytes)
    // and labels (4 bytes) and those of what is left (another 8).
    return area + (object.box.width() + 2) * 2LL * kBandRows +
           18 * area / (static_cast<std::int64_t>(s) * s);
}

ObjectSeeds::ObjectSeeds(const LocalBackground& background, const FoundObject& object,
                         double minimumDiagonal)
    : box_(object.box), scale_(scaleFor(object.box)), minimumDiagonal_(minimumDiagonal) {
    // The object alone: its class in its box, framed, filled from its pixel. Read in bands, so
    // that a large object's classes and mask are not both held whole.
    const uchar cls = object.dark ? LocalBackground::Darker : LocalBackground::Lighter;
    mask_ = cv::Mat::zeros(box_.height() + 2, box_.width() + 2, CV_8U);
    for (int y = 0; y < box_.height(); y += kBandRows) {
        const int rows = std::min(kBandRows, box_.height() - y);
        const cv::Mat classes =
            background.classes(QRect(box_.left(), box_.top() + y, box_.width(), rows));
        mask_(cv::Rect(1, 1 + y, box_.width(), rows)).setTo(128, classes == cls);
    }
    const cv::Point seed(object.pixel.x() - box_.left() + 1, object.pixel.y() - box_.top() + 1);
    cv::floodFill(mask_, seed, cv::Scalar(255), nullptr, cv::Scalar(), cv::Scalar(), 8);
    cv::threshold(mask_, mask_, 200, 255, cv::THRESH_BINARY);

    if (scale_ == 1) {
        left_ = mask_.clone();
    } else {
        const int cols = (box_.width() + scale_ - 1) / scale_;
        const int rows = (box_.height() + scale_ - 1) / scale_;
        cv::Mat reduced;
        cv::resize(mask_(cv::Rect(1, 1, box_.width(), box_.height())), reduced,
                   cv::Size(cols, rows), 0, 0, cv::INTER_AREA);
        left_ = cv::Mat::zeros(rows + 2, cols + 2, CV_8U);
        left_(cv::Rect(1, 1, cols, rows)).setTo(255, reduced >= 128);
    }
    cv::distanceTransform(left_, distance_, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    const auto [at, widest] = thickest(distance_);
    widest_ = widest;
    halfWidth_ = widest * scale_;
    first_ = at.x >= 0 ? toFull(at) : object.pixel;
}

cv::Point ObjectSeeds::toWorking(QPointF full) const {
    const double centre = (scale_ - 1) / 2.0;
    return {static_cast<int>(std::lround((full.x() - box_.left() - centre) / scale_)) + 1,
            static_cast<int>(std::lround((full.y() - box_.top() - centre) / scale_)) + 1};
}

QPoint ObjectSeeds::toFull(cv::Point working) const {
    // The middle of the working pixel's block, or the object's pixel nearest to it there.
    const int x0 = (working.x - 1) * scale_, y0 = (working.y - 1) * scale_;
    const cv::Point middle(x0 + scale_ / 2 + 1, y0 + scale_ / 2 + 1);
    cv::Point best = middle;
    if (mask_.at<uchar>(middle) == 0) {
        long bestD = -1;
        for (int y = y0 + 1; y < std::min(mask_.rows - 1, y0 + scale_ + 1); ++y) {
            for (int x = x0 + 1; x < std::min(mask_.cols - 1, x0 + scale_ + 1); ++x) {
                const long d =
                    long(x - middle.x) * (x - middle.x) + long(y - middle.y) * (y - middle.y);
                if (mask_.at<uchar>(y, x) != 0 && (bestD < 0 || d < bestD)) {
                    bestD = d;
                    best = cv::Point(x, y);
                }
            }
        }
    }
    return {box_.left() + best.x - 1, box_.top() + best.y - 1};
}

void ObjectSeeds::pressed(QPoint seed, const std::vector<QPointF>& midline) {
    const cv::Point from = toWorking(seed);
    const bool inside =
        from.x > 0 && from.y > 0 && from.x < left_.cols - 1 && from.y < left_.rows - 1;
    if (midline.size() < 2) {
        // Nothing new there: the piece is done with.
        if (inside && left_.at<uchar>(from) != 0)
            cv::floodFill(left_, from, cv::Scalar(0), nullptr, cv::Scalar(), cv::Scalar(), 8);
        return;
    }
    // Along the midline, a pixel apart, discs of one and a half times the object's half width
    // there (at least its widest body's share, so that a midline through a leg's root does not
    // leave the body beside it).
    const double least = kBodyShare * widest_;
    for (std::size_t i = 0; i + 1 < midline.size(); ++i) {
        const QLineF segment(midline[i], midline[i + 1]);
        const int steps = std::max(1, static_cast<int>(std::ceil(segment.length() / scale_)));
        for (int k = 0; k <= steps; ++k) {
            const cv::Point p = toWorking(segment.pointAt(static_cast<double>(k) / steps));
            if (p.x < 0 || p.y < 0 || p.x >= left_.cols || p.y >= left_.rows)
                continue;
            const double half = std::max<double>(least, distance_.at<float>(p));
            cv::circle(left_, p, static_cast<int>(std::ceil(kCorridor * half + 2)), cv::Scalar(0),
                       cv::FILLED, cv::LINE_8);
        }
    }
    // The seed is explained too, even where the midline passes further off (a press on a leg).
    if (inside && left_.at<uchar>(from) != 0)
        cv::circle(left_, from, static_cast<int>(std::ceil(distance_.at<float>(from))) + 1,
                   cv::Scalar(0), cv::FILLED, cv::LINE_8);
    // The frame stays background for the distance transform.
    left_.row(0).setTo(0);
    left_.row(left_.rows - 1).setTo(0);
    left_.col(0).setTo(0);
    left_.col(left_.cols - 1).setTo(0);
}

std::optional<QPoint> ObjectSeeds::next() {
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(left_, labels, stats, centroids, 8, CV_32S);
    if (count <= 1)
        return std::nullopt;
    cv::Mat distance;
    cv::distanceTransform(left_, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    // Each piece's thickest pixel.
    std::vector<float> thickness(static_cast<std::size_t>(count), 0.0f);
    std::vector<cv::Point> at(static_cast<std::size_t>(count));
    for (int y = 0; y < distance.rows; ++y) {
        const float* d = distance.ptr<float>(y);
        const int* l = labels.ptr<int>(y);
        for (int x = 0; x < distance.cols; ++x) {
            const std::size_t i = static_cast<std::size_t>(l[x]);
            if (i != 0 && d[x] > thickness[i]) {
                thickness[i] = d[x];
                at[i] = cv::Point(x, y);
            }
        }
    }
    // Pieces too small or too thin for a body are left alone from now on; of the others the
    // thickest gives the seed.
    const double thick = std::max(1.5 / scale_, kBodyShare * widest_);
    int best = 0;
    std::vector<char> drop(static_cast<std::size_t>(count), 0);
    bool dropping = false;
    for (int i = 1; i < count; ++i) {
        const std::size_t p = static_cast<std::size_t>(i);
        const double diagonal = scale_ * std::hypot(stats.at<int>(i, cv::CC_STAT_WIDTH),
                                                    stats.at<int>(i, cv::CC_STAT_HEIGHT));
        if (diagonal < minimumDiagonal_ || thickness[p] < thick) {
            drop[p] = 1;
            dropping = true;
        } else if (best == 0 || thickness[p] > thickness[static_cast<std::size_t>(best)]) {
            best = i;
        }
    }
    for (int y = 0; dropping && y < left_.rows; ++y) {
        uchar* row = left_.ptr<uchar>(y);
        const int* l = labels.ptr<int>(y);
        for (int x = 0; x < left_.cols; ++x) {
            if (drop[static_cast<std::size_t>(l[x])])
                row[x] = 0;
        }
    }
    if (best == 0)
        return std::nullopt;
    return toFull(at[static_cast<std::size_t>(best)]);
}
