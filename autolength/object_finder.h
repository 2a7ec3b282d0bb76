#pragma once
// Every object of a picture: the connected regions (8-connected) of pixels that stand out from
// the local background, all darker or all lighter, found in bands of rows that can be read on
// several threads at once and then joined where objects cross from one band into the next.
// Only each object's box, area and one of its pixels are kept, never a picture of labels.

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

class LocalBackground;

struct FoundObject {
    QRect box;              // full-size pixels
    std::int64_t area = 0;  // pixels
    bool dark = true;       // darker than the ground, or lighter
    QPoint pixel;           // one pixel of it: its first in reading order
};

class ObjectFinder {
public:
    // Objects whose box's diagonal is under `minimumDiagonal` pixels are only counted (dust,
    // grain): no body in such a box is longer.
    ObjectFinder(const LocalBackground& background, QSize picture, double minimumDiagonal,
                 int bandRows = 64);
    ~ObjectFinder();
    ObjectFinder(const ObjectFinder&) = delete;
    ObjectFinder& operator=(const ObjectFinder&) = delete;

    int bands() const;
    // Finds the objects of one band. Bands may be searched on several threads at once.
    void searchBand(int band);
    // Once every band is searched: the objects of the whole picture, in the order of their first
    // pixel, and how many were too small.
    std::vector<FoundObject> objects();
    std::int64_t smallCount() const { return small_; }

private:
    struct Band;
    const LocalBackground& background_;
    QSize picture_;
    double minimumDiagonal_;
    int bandRows_;
    std::vector<Band> bands_;
    std::int64_t small_ = 0;
};
