#include "autolength/body_outline.h"

#include <algorithm>
#include <cmath>

#include <QPolygonF>
#include <opencv2/imgproc.hpp>

namespace {

double cross(cv::Point o, cv::Point a, cv::Point b) {
    return static_cast<double>(a.x - o.x) * (b.y - o.y) -
           static_cast<double>(a.y - o.y) * (b.x - o.x);
}

// The greatest distance between two of `points`: rotating calipers round their convex hull.
double widestAcross(const std::vector<cv::Point>& points) {
    std::vector<cv::Point> hull;
    cv::convexHull(points, hull);
    const std::size_t n = hull.size();
    if (n < 2)
        return 0;
    if (n == 2)
        return cv::norm(hull[0] - hull[1]);
    double widest = 0;
    std::size_t j = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = (i + 1) % n;
        // The point farthest from edge i, i+1 follows the edge round the hull.
        while (std::abs(cross(hull[i], hull[next], hull[(j + 1) % n])) >
               std::abs(cross(hull[i], hull[next], hull[j])))
            j = (j + 1) % n;
        widest = std::max({widest, cv::norm(hull[i] - hull[j]), cv::norm(hull[next] - hull[j])});
    }
    return widest;
}

}  // namespace

std::vector<cv::Point> simplifiedPolygon(const std::vector<cv::Point>& closed, double tolerance) {
    // Douglas and Peucker's simplification, a stretch of the outline at a time: whole, it costs
    // up to the square of the points on an outline wound as a spiral's.
    constexpr std::size_t kStretch = 1024;
    std::vector<cv::Point> simple;
    if (closed.size() <= kStretch) {
        cv::approxPolyDP(closed, simple, tolerance, true);
        return simple;
    }
    std::vector<cv::Point> stretch, out;
    for (std::size_t from = 0; from < closed.size(); from += kStretch) {
        const std::size_t to = std::min(closed.size(), from + kStretch + 1);
        stretch.assign(closed.begin() + static_cast<std::ptrdiff_t>(from),
                       closed.begin() + static_cast<std::ptrdiff_t>(to));
        cv::approxPolyDP(stretch, out, tolerance, false);
        simple.insert(simple.end(), out.begin(), out.end() - (to < closed.size() ? 1 : 0));
    }
    return simple;
}

ObjectOutline objectOutline(const cv::Mat& mask, QPoint origin, double tolerance) {
    ObjectOutline o;
    std::vector<std::vector<cv::Point>> contours;
    // cv::findContours leaves its input as it was (since OpenCV 3.2): no copy of the mask.
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return o;
    const std::vector<cv::Point>& largest =
        *std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
            return std::abs(cv::contourArea(a)) < std::abs(cv::contourArea(b));
        });
    std::vector<cv::Point> simple = simplifiedPolygon(largest, tolerance);
    if (simple.size() < 3)
        simple = largest;
    for (const cv::Point& p : simple)
        o.polygon.emplace_back(origin.x() + p.x, origin.y() + p.y);

    o.area = cv::countNonZero(mask);
    // The centre of what the outline encloses (the pixels' moments would cost a pass over the
    // whole window, a quarter of the outline's time); a line a pixel wide encloses nothing: the
    // mean of its points.
    const cv::Moments moments = cv::moments(largest);
    cv::Point2d centre;
    if (std::abs(moments.m00) > 0) {
        centre = {moments.m10 / moments.m00, moments.m01 / moments.m00};
    } else {
        for (const cv::Point& p : largest)
            centre += cv::Point2d(p);
        centre *= 1.0 / static_cast<double>(largest.size());
    }
    o.centroid = QPointF(origin.x() + centre.x, origin.y() + centre.y);
    o.feret = widestAcross(largest) + 1;
    const cv::Rect box = cv::boundingRect(mask);
    o.bounds = QRectF(origin.x() + box.x - 0.5, origin.y() + box.y - 0.5, box.width, box.height);
    return o;
}

double polygonArea(const std::vector<QPointF>& polygon) {
    double twice = 0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

namespace {

QRectF boxOf(const std::vector<QPointF>& polygon) {
    return QPolygonF(QList<QPointF>(polygon.begin(), polygon.end())).boundingRect();
}

}  // namespace

bool sameObject(const std::vector<QPointF>& a, const std::vector<QPointF>& b) {
    if (a.size() < 3 || b.size() < 3)
        return false;
    const QRectF boxA = boxOf(a), boxB = boxOf(b);
    if (!boxA.adjusted(-1, -1, 1, 1).intersects(boxB.adjusted(-1, -1, 1, 1)))
        return false;
    // Both drawn into one picture of their common box, at most 256 pixels across.
    const QRectF box = boxA.united(boxB).adjusted(-1, -1, 1, 1);
    const double scale = std::min(1.0, 256 / std::max(box.width(), box.height()));
    const int cols = static_cast<int>(std::ceil(box.width() * scale)) + 1;
    const int rows = static_cast<int>(std::ceil(box.height() * scale)) + 1;
    const auto drawn = [&](const std::vector<QPointF>& polygon) {
        std::vector<cv::Point> points;
        for (const QPointF& p : polygon)
            points.emplace_back(static_cast<int>(std::lround((p.x() - box.left()) * scale)),
                                static_cast<int>(std::lround((p.y() - box.top()) * scale)));
        cv::Mat m = cv::Mat::zeros(rows, cols, CV_8U);
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{points}, cv::Scalar(255));
        return m;
    };
    const cv::Mat ma = drawn(a), mb = drawn(b);
    const int areaA = cv::countNonZero(ma), areaB = cv::countNonZero(mb);
    const int both = cv::countNonZero(ma & mb);
    return 2 * both >= std::max(1, std::min(areaA, areaB));
}
