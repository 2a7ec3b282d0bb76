#pragma once
// Where to press on one object so that every body in it gets measured: first its thickest point;
// then, once the bodies pressed so far are measured, the thickest point of what their midlines
// leave, as long as that is as thick as a body and not a leg's or an antenna's width.

#include <QPoint>
#include <QPointF>
#include <cstdint>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "autolength/object_finder.h"

class LocalBackground;

class ObjectSeeds {
public:
    // The object's pixels read again from the picture (only its box). `minimumDiagonal`: what is
    // left that fits a box of a smaller diagonal is no body.
    ObjectSeeds(const LocalBackground& background, const FoundObject& object,
                double minimumDiagonal);

    // About the memory an ObjectSeeds of `object` holds at most, in bytes.
    static std::int64_t bytesFor(const FoundObject& object);

    // The first pixel to press: the object's thickest (farthest from its outline).
    QPoint first() const { return first_; }
    // The object's widest half width, in full-size pixels.
    double halfWidth() const { return halfWidth_; }

    // The press at `seed` measured a new body along `midline` (full-size coordinates): what lies
    // along it, up to one and a half times the object's half width there, is explained. With no
    // midline (the press measured nothing, or a body found before), the piece `seed` was taken
    // from is.
    void pressed(QPoint seed, const std::vector<QPointF>& midline);
    // The next pixel to press, in the thickest piece left that could be a body; none when nothing
    // of the kind is left.
    std::optional<QPoint> next();

private:
    cv::Point toWorking(QPointF full) const;
    QPoint toFull(cv::Point working) const;

    QRect box_;
    int scale_ = 1;
    double minimumDiagonal_ = 0;
    cv::Mat mask_;      // CV_8U, the object at full resolution, a frame of one pixel around its box
    cv::Mat left_;      // CV_8U, working resolution: what no press has explained yet, framed
    cv::Mat distance_;  // CV_32F, working resolution: the object's distances from its outline
    double widest_ = 0;  // working pixels
    double halfWidth_ = 0;
    QPoint first_;
};
