#pragma once
// The outline of an object found, in full-size coordinates, and what follows from it: its area,
// its largest caliper, its box; and whether two outlines are of one object.

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <vector>

#include <opencv2/core.hpp>

struct ObjectOutline {
    std::vector<QPointF> polygon;  // closed, through the centres of the outermost pixels
    double area = 0;               // pixels
    double feret = 0;              // from the outer edge of one pixel to that of the other
    QRectF bounds;                 // to the pixels' outer edges
    QPointF centroid;              // the centre of what the outline encloses
};

// The outline of the object that `mask` (CV_8U, non-zero on it; its largest piece if several)
// shows, its pixel (0, 0) at full-size pixel `origin`. The polygon is simplified to within
// `tolerance` pixels.
ObjectOutline objectOutline(const cv::Mat& mask, QPoint origin, double tolerance = 0.7);

// `closed` (a closed polyline) simplified to within `tolerance` pixels, in time that grows with
// its length.
std::vector<cv::Point> simplifiedPolygon(const std::vector<cv::Point>& closed, double tolerance);

// The area a closed polygon encloses.
double polygonArea(const std::vector<QPointF>& polygon);

// Whether two outlines (closed polygons) are of one object: what they enclose overlaps by at
// least half of the smaller. For telling a press on what an earlier record measured.
bool sameObject(const std::vector<QPointF>& a, const std::vector<QPointF>& b);
