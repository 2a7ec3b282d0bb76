#pragma once
// What the program knows of a record beyond the table's columns: how it was measured and where,
// in pixels of the full-size picture (pixel (x, y) has its centre at (x, y)). The objects export,
// the test for an object measured twice and the drawing of outlines read it; the measurement file
// does not.

#include <QPointF>
#include <QRect>
#include <QString>
#include <vector>

struct RecordDetail {
    enum class Method { Click, Series, Auto, MeasureAll, SegmentedLine };
    Method method = Method::Click;
    // The line measured, in full-size pixels: the two ends of a pair of clicks (the previous click
    // and this one in Single Measurement), an Auto Length midline from end to end.
    std::vector<QPointF> path;
    // Where the object was pressed (Auto Length, Measure All); the last click otherwise.
    QPointF press;
    // The length in full-size pixels, exact: not cut to whole pixels as the Pixels column is.
    double length = 0;
    // The object's outline in full-size pixels, closed, where one was found; empty otherwise.
    std::vector<QPointF> outline;
    double area = 0;   // in full-size pixels; 0 without an outline
    double feret = 0;  // the largest distance across the outline
    QRect bounds;      // the outline's bounding box; empty without one
    QPointF centroid;  // the region's centre of mass; (0, 0) without an outline
    // The calibration the record's size was computed with: pixels of the scan per millimetre
    // (0 when none was in force) and where it came from ("standard", "preset Flatbed 600 dpi",
    // "ruler", "resolution").
    double pxPerMm = 0;
    QString calibration;

    friend bool operator==(const RecordDetail&, const RecordDetail&) = default;
};
