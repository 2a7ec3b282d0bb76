/*
 * Cuts a mask into pieces by visiting its pixels in order of falling distance, so pieces start at
 * the widest points and grow towards the outline. piecesAtNecks sorts the pixels, floods them
 * while Pieces tracks which provisional pieces have merged, then renumbers what is left. The merge
 * test depends on that order: where two pieces first meet, the pixel's distance is the half width
 * of the widest pass between them.
 */
#include "autolength/neck_split.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "autolength/interruption.h"

namespace {

// Union-find over the provisional pieces. widest and area are kept up to date only at a root, so
// go through root() before reading them.
struct Pieces {
    std::vector<int> parent;
    std::vector<float> widest;
    std::vector<int> area;

    int root(int i) {
        while (parent[static_cast<std::size_t>(i)] != i) {
            int& p = parent[static_cast<std::size_t>(i)];
            p = parent[static_cast<std::size_t>(p)];
            i = p;
        }
        return i;
    }
    // Joins b into a; returns the root.
    int join(int a, int b) {
        a = root(a);
        b = root(b);
        if (a == b)
            return a;
        // The piece with more pixels stays root, which keeps the trees shallow. The root returned
        // may come from either argument, so callers must go on with the returned one.
        if (area[static_cast<std::size_t>(a)] < area[static_cast<std::size_t>(b)])
            std::swap(a, b);
        parent[static_cast<std::size_t>(b)] = a;
        widest[static_cast<std::size_t>(a)] =
            std::max(widest[static_cast<std::size_t>(a)], widest[static_cast<std::size_t>(b)]);
        area[static_cast<std::size_t>(a)] += area[static_cast<std::size_t>(b)];
        return a;
    }
};

}  // namespace

MaskPieces piecesAtNecks(const cv::Mat& mask, const cv::Mat& distance) {
    CV_Assert(mask.type() == CV_8U && distance.type() == CV_32F && mask.size() == distance.size());
    const int cols = mask.cols;
    // The mask's pixels from the widest down: a counting sort on eighths of a pixel.
    constexpr float kBucketsPerPixel = 8;
    std::vector<int> pixels;
    int buckets = 1;
    for (int y = 0; y < mask.rows; ++y) {
        const uchar* m = mask.ptr<uchar>(y);
        const float* d = distance.ptr<float>(y);
        for (int x = 0; x < cols; ++x) {
            if (m[x] != 0) {
                pixels.push_back(y * cols + x);
                buckets = std::max(buckets, static_cast<int>(d[x] * kBucketsPerPixel) + 1);
            }
        }
    }
    // Indexed with y * cols + x across rows, so distance must be continuous.
    const float* d = distance.ptr<float>(0);
    std::vector<int> start(static_cast<std::size_t>(buckets) + 1, 0);
    // Counts go one slot up, so after the partial sum start[b] is where bucket b begins, the
    // widest first. With 25 buckets, a distance of 3.0 is 24 eighths: counted in slot 1, placed in
    // bucket 0.
    for (const int p : pixels)
        ++start[static_cast<std::size_t>(buckets - static_cast<int>(d[p] * kBucketsPerPixel))];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> order(pixels.size());
    for (const int p : pixels) {
        const int b = buckets - 1 - static_cast<int>(d[p] * kBucketsPerPixel);
        order[static_cast<std::size_t>(start[static_cast<std::size_t>(b)]++)] = p;
    }
    checkCancelled();

    // Flooding: each pixel joins the piece of its neighbours flooded before it; where pieces
    // meet, they merge unless the pixel where they meet is a neck.
    MaskPieces result;
    result.labels = cv::Mat::zeros(mask.size(), CV_32S);
    int* piece = result.labels.ptr<int>(0);  // piece index + 1 while flooding
    Pieces pieces;
    const std::size_t n = order.size();
    pieces.parent.reserve(n / 8 + 16);
    for (std::size_t i = 0; i < n; ++i) {
        const int p = order[i];
        const int x = p % cols, y = p / cols;
        const float here = d[p];
        int best = -1;
        int found[8];
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            if (y + dy < 0 || y + dy >= mask.rows)
                continue;
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || x + dx < 0 || x + dx >= cols)
                    continue;
                const int q = p + dy * cols + dx;
                if (piece[q] == 0)
                    continue;
                const int r = pieces.root(piece[q] - 1);
                if (std::find(found, found + count, r) != found + count)
                    continue;
                found[count++] = r;
                if (best < 0 || pieces.widest[static_cast<std::size_t>(r)] >
                                    pieces.widest[static_cast<std::size_t>(best)])
                    best = r;
            }
        }
        // With no flooded neighbour the pixel is a local maximum and starts a piece. Its distance
        // can stand as the piece's widest because later pixels exceed it by less than the sort's
        // eighth of a pixel.
        if (best < 0) {
            best = static_cast<int>(pieces.parent.size());
            pieces.parent.push_back(best);
            pieces.widest.push_back(here);
            pieces.area.push_back(0);
        }
        for (int k = 0; k < count; ++k) {
            const int r = found[k];
            if (r == best)
                continue;
            // If the narrower piece has a half width of 8, the limit is 0.75 * 8 - 1 = 5: a pass
            // of 4.5 keeps the two apart, one of 5 merges them. A neck pixel still needs an owner
            // and goes to best, which starts as the widest neighbour.
            const float narrower = std::min(pieces.widest[static_cast<std::size_t>(best)],
                                            pieces.widest[static_cast<std::size_t>(r)]);
            if (narrower < MaskPieces::kObjectHalfWidth || here >= kNeck * narrower - kNeckSlack)
                best = pieces.join(best, r);
        }
        best = pieces.root(best);
        ++pieces.area[static_cast<std::size_t>(best)];
        piece[p] = best + 1;
        if ((i & 0xffff) == 0xffff)
            checkCancelled();
    }

    // Labels 1.. for the pieces left.
    std::vector<int> label(pieces.parent.size(), 0);
    for (const int p : pixels) {
        // The provisional index is read before the final label overwrites it, and each pixel is
        // visited once, so no label is mistaken for an index.
        const int r = pieces.root(piece[p] - 1);
        int& l = label[static_cast<std::size_t>(r)];
        if (l == 0) {
            l = ++result.count;
            result.widest.push_back(pieces.widest[static_cast<std::size_t>(r)]);
            result.area.push_back(pieces.area[static_cast<std::size_t>(r)]);
        }
        piece[p] = l;
    }
    return result;
}
