/*
 * Finds connected regions of equal non-zero class in a classified picture, one horizontal band at
 * a time. searchBand turns a band into runs, joins touching runs with union-find and sorts the
 * resulting objects into finished ones, a count of small ones, and open ones that may continue in
 * a neighbouring band. objects() joins the open ones through the runs kept for the bands' edge
 * rows, applies the size limit to the results and empties the bands. A band has to be searched
 * before objects() is called, or its regions are missing from the result.
 */
#include "autolength/object_finder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/core.hpp>

#include "autolength/local_background.h"

namespace {

// A run of pixels of one class in one row, x0 to x1 inclusive.
struct Run {
    int x0 = 0, x1 = 0, row = 0;
    uchar cls = 0;
};

// A run in a band's first or last row, and the object of the band it belongs to.
struct EdgeRun {
    int x0 = 0, x1 = 0;
    uchar cls = 0;
    int piece = 0;
};

int findRoot(std::vector<int>& parent, int i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
        int& p = parent[static_cast<std::size_t>(i)];
        p = parent[static_cast<std::size_t>(p)];
        i = p;
    }
    return i;
}

// The lower index stays root, so the outcome is the same in whatever order the pairs arrive.
void unite(std::vector<int>& parent, int a, int b) {
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a != b)
        parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
}

// Calls `joined(i, j)` for each pair of runs of `upper` and `lower` (each in the order of x, the
// rows one apart) of one class that share a column or a corner.
template <typename A, typename B, typename F>
void touchingPairs(const A* upper, std::size_t nu, const B* lower, std::size_t nl, F joined) {
    // Upper runs skipped here end more than one column left of l and, as l.x0 only grows, cannot
    // touch a later lower run either. A lower run 5 to 8 touches upper runs with x1 >= 4 and x0 <=
    // 9. start stays on an upper run that may reach several lower ones.
    std::size_t start = 0;
    for (std::size_t j = 0; j < nl; ++j) {
        const B& l = lower[j];
        while (start < nu && upper[start].x1 < l.x0 - 1)
            ++start;
        for (std::size_t i = start; i < nu && upper[i].x0 <= l.x1 + 1; ++i) {
            if (upper[i].cls == l.cls)
                joined(i, j);
        }
    }
}

// Keeps pixel the topmost, then leftmost, of both pieces, whichever comes first. dark needs no
// merging, since only runs of one class are ever joined.
void addTo(FoundObject& o, const FoundObject& p) {
    o.box |= p.box;
    o.area += p.area;
    if (p.pixel.y() < o.pixel.y() || (p.pixel.y() == o.pixel.y() && p.pixel.x() < o.pixel.x()))
        o.pixel = p.pixel;
}

}  // namespace

struct ObjectFinder::Band {
    std::vector<FoundObject> done;  // within the band, large enough
    std::vector<FoundObject> open;  // reaching the band's first or last row
    // An EdgeRun's piece is an index into this band's own open.
    std::vector<EdgeRun> top, bottom;
    std::int64_t small = 0;
};

ObjectFinder::ObjectFinder(const LocalBackground& background, QSize picture, double minimumDiagonal,
                           int bandRows)
    : background_(background),
      picture_(picture),
      minimumDiagonal_(minimumDiagonal),
      bandRows_(std::max(1, bandRows)) {
    bands_.resize(static_cast<std::size_t>(bands()));
}

// Defined after Band because destroying bands_ needs the complete type.
ObjectFinder::~ObjectFinder() = default;

int ObjectFinder::bands() const {
    // Rounds up, so the last band may be shorter: 1000 rows in bands of 256 give 4 bands, the last
    // of 232 rows. The constructor keeps bandRows_ at 1 or more, so the division is valid.
    return picture_.isEmpty() ? 0 : (picture_.height() + bandRows_ - 1) / bandRows_;
}

void ObjectFinder::searchBand(int index) {
    Band& band = bands_[static_cast<std::size_t>(index)];
    const int y0 = index * bandRows_;
    const int y1 = std::min(picture_.height(), y0 + bandRows_);
    const int width = picture_.width();
    const cv::Mat classes = background_.classes(QRect(0, y0, width, y1 - y0));

    std::vector<Run> runs;
    std::vector<std::size_t> rowStart;
    for (int y = y0; y < y1; ++y) {
        rowStart.push_back(runs.size());
        const uchar* c = classes.ptr<uchar>(y - y0);
        int x = 0;
        while (x < width) {
            if (c[x] == 0) {
                ++x;
                continue;
            }
            const uchar cls = c[x];
            const int from = x;
            while (x < width && c[x] == cls)
                ++x;
            runs.push_back({from, x - 1, y, cls});
        }
    }
    // An end marker, so that rowStart[r + 1] closes the last row as well; rows without runs get an
    // empty range.
    rowStart.push_back(runs.size());

    std::vector<int> parent(runs.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (int r = 1; r < y1 - y0; ++r) {
        const std::size_t a = rowStart[r - 1], b = rowStart[r], e = rowStart[r + 1];
        touchingPairs(runs.data() + a, b - a, runs.data() + b, e - b,
                      [&](std::size_t i, std::size_t j) {
                          unite(parent, static_cast<int>(a + i), static_cast<int>(b + j));
                      });
    }

    // One object per root, in the order of their first runs.
    std::vector<int> objectOf(runs.size(), -1);
    std::vector<FoundObject> objects;
    std::vector<char> reachesEdge;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        const int root = findRoot(parent, static_cast<int>(i));
        int& o = objectOf[static_cast<std::size_t>(root)];
        // Runs are in row order, then x order, so the first run met for a root starts at the
        // object's topmost, then leftmost, pixel.
        if (o < 0) {
            o = static_cast<int>(objects.size());
            FoundObject first;
            first.box = QRect(QPoint(run.x0, run.row), QPoint(run.x1, run.row));
            first.dark = run.cls == LocalBackground::Darker;
            first.pixel = QPoint(run.x0, run.row);
            objects.push_back(first);
            reachesEdge.push_back(0);
        } else {
            objects[static_cast<std::size_t>(o)].box |=
                QRect(QPoint(run.x0, run.row), QPoint(run.x1, run.row));
        }
        objects[static_cast<std::size_t>(o)].area += run.x1 - run.x0 + 1;
        // The picture's own first and last rows do not count as edges, since nothing can continue
        // beyond them.
        if ((run.row == y0 && y0 > 0) || (run.row == y1 - 1 && y1 < picture_.height()))
            reachesEdge[static_cast<std::size_t>(o)] = 1;
    }

    std::vector<int> pieceOf(objects.size(), -1);
    for (std::size_t o = 0; o < objects.size(); ++o) {
        // Open pieces skip the size test: one that is short here may be part of a long object, so
        // objects() measures it after joining.
        if (reachesEdge[o]) {
            pieceOf[o] = static_cast<int>(band.open.size());
            band.open.push_back(objects[o]);
        } else if (std::hypot(objects[o].box.width(), objects[o].box.height()) < minimumDiagonal_) {
            ++band.small;
        } else {
            band.done.push_back(objects[o]);
        }
    }
    const auto edgeRuns = [&](int row, std::vector<EdgeRun>& out) {
        const std::size_t r = static_cast<std::size_t>(row - y0);
        for (std::size_t i = rowStart[r]; i < rowStart[r + 1]; ++i) {
            const Run& run = runs[i];
            const int root = findRoot(parent, static_cast<int>(i));
            // pieceOf cannot be -1 here: a run in one of these rows has already marked its object
            // as reaching the edge.
            out.push_back(
                {run.x0, run.x1, run.cls,
                 pieceOf[static_cast<std::size_t>(objectOf[static_cast<std::size_t>(root)])]});
        }
    };
    if (y0 > 0)
        edgeRuns(y0, band.top);
    if (y1 < picture_.height())
        edgeRuns(y1 - 1, band.bottom);
}

std::vector<FoundObject> ObjectFinder::objects() {
    // The open pieces of all bands, joined where a band's last row touches the next one's first.
    std::vector<std::size_t> offset(bands_.size() + 1, 0);
    // Numbers the open pieces of all bands in one sequence. With 2, 0 and 3 open pieces the
    // offsets are 0, 2, 2, 5, so piece 1 of the third band is number 3.
    for (std::size_t b = 0; b < bands_.size(); ++b)
        offset[b + 1] = offset[b] + bands_[b].open.size();
    std::vector<int> parent(offset.back());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t b = 0; b + 1 < bands_.size(); ++b) {
        const std::vector<EdgeRun>& upper = bands_[b].bottom;
        const std::vector<EdgeRun>& lower = bands_[b + 1].top;
        touchingPairs(upper.data(), upper.size(), lower.data(), lower.size(),
                      [&](std::size_t i, std::size_t j) {
                          unite(parent, static_cast<int>(offset[b] + upper[i].piece),
                                static_cast<int>(offset[b + 1] + lower[j].piece));
                      });
    }
    std::vector<FoundObject> joined(parent.size());
    std::vector<char> used(parent.size(), 0);
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        for (std::size_t p = 0; p < bands_[b].open.size(); ++p) {
            const std::size_t root =
                static_cast<std::size_t>(findRoot(parent, static_cast<int>(offset[b] + p)));
            // Two pieces of one band can share a root when they meet only in a neighbouring band,
            // as the arms of a U do.
            if (!used[root]) {
                joined[root] = bands_[b].open[p];
                used[root] = 1;
            } else {
                addTo(joined[root], bands_[b].open[p]);
            }
        }
    }

    std::vector<FoundObject> all;
    small_ = 0;
    for (Band& band : bands_) {
        small_ += band.small;
        all.insert(all.end(), band.done.begin(), band.done.end());
        // Emptied only now, after joined has copied the open pieces. A second call without a new
        // search therefore returns nothing and resets small_ to 0.
        band = Band();
    }
    for (std::size_t i = 0; i < joined.size(); ++i) {
        // Only roots were filled in; the other entries are pieces already added to their root.
        if (!used[i])
            continue;
        if (std::hypot(joined[i].box.width(), joined[i].box.height()) < minimumDiagonal_)
            ++small_;
        else
            all.push_back(joined[i]);
    }
    // Finished and joined objects were appended separately; sorting by first pixel puts them in
    // reading order. Objects share no pixel, so there are no ties.
    std::sort(all.begin(), all.end(), [](const FoundObject& a, const FoundObject& b) {
        return a.pixel.y() != b.pixel.y() ? a.pixel.y() < b.pixel.y() : a.pixel.x() < b.pixel.x();
    });
    return all;
}
