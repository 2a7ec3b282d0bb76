#pragma once
// One measured object as the results other programs read describe it: where it lies in the
// full-size picture, its exact length, the calibration it was measured under and, for an object
// found with its outline, its area, Feret diameter and bounding box. Filled from the program's
// records; written as a row of the objects table and a line of the EcoTaxa table.

#include <QDate>
#include <QPointF>
#include <QRect>
#include <QString>
#include <optional>
#include <ostream>

// How the object was measured: the command that made its record.
enum class ObjectMethod {
    Click,          // Single Measurement: a running polyline of clicks
    Series,         // Series Measurement (and Standard's references): two clicks
    Auto,           // Auto Length: one press on the object
    MeasureAll,     // Measure All: found with every other object of the picture
    SegmentedLine,  // Segmented Line: one polyline along the animal
    Counting,       // Counting: a press that counts, without a length
};

// "click", "series", "auto", "measure-all", "segmented-line", "counting".
QString methodName(ObjectMethod method);

// What an object with an outline adds, in full-size pixels.
struct ObjectOutline {
    double areaPx = 0;   // the pixels of the region, its filled holes included
    double feretPx = 0;  // the largest distance between two points of the outline
    QRect bbox;          // the region's bounding box
    QPointF centroid;    // the region's centre of mass
    friend bool operator==(const ObjectOutline&, const ObjectOutline&) = default;
};

struct ObjectRow {
    QString picture;  // the picture's file name, without its folder
    QDate date;       // the day it was measured
    QString replicate;
    int number = 0;  // from 1, as on the picture and in the table
    ObjectMethod method = ObjectMethod::Series;
    // Full-size pixels, pixel (x, y) centred on (x, y): the first end of the length (or the
    // press of a counting record) and its other end (none for a press alone).
    QPointF start;
    std::optional<QPointF> end;
    // The exact length in full-size pixels; none for a record without length (counting).
    std::optional<double> lengthPx;
    // The calibration in force: pixels of the full-size picture per millimetre, and what it
    // came from ("preset Flatbed 600 dpi", "standard", "ruler", "resolution"). None: sizes in
    // millimetres are not computed.
    std::optional<double> pxPerMm;
    QString calibration;
    std::optional<ObjectOutline> outline;

    friend bool operator==(const ObjectRow&, const ObjectRow&) = default;
};

std::ostream& operator<<(std::ostream& os, const ObjectRow& row);

// What a row's sizes in millimetres are, each none where it has no meaning: no calibration, no
// length, no outline. Length and Feret diameter divide by pxPerMm, the area by its square; the
// width is area / length (the mean width of a body of that area and length), the equivalent
// circular diameter that of a disc of the same area, sqrt(4 area / pi).
struct ObjectSizes {
    std::optional<double> lengthMm;
    std::optional<double> areaMm2;
    std::optional<double> widthMm;
    std::optional<double> esdMm;
    std::optional<double> feretMm;
};
ObjectSizes objectSizes(const ObjectRow& row);

// The picture's file name without its last suffix ("scan 01.jpg" -> "scan 01"), which names its
// objects in the EcoTaxa archive.
QString pictureStem(const QString& picture);
