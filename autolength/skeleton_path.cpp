/*
 * Turns the non-zero pixels of a mask into a graph and finds long paths through it. The
 * constructor numbers the pixels and lays out their links once; treeFrom follows those links to
 * grow shortest-path trees, and longestPath grows two of them, the second from the far end of the
 * first. The graph does not change after construction, so one graph can serve several searches
 * with different nodes left out.
 */
#include "autolength/skeleton_path.h"

#include <algorithm>
#include <array>

SkeletonGraph::SkeletonGraph(const cv::Mat& skeleton)
    : index_(skeleton.size(), CV_32S, cv::Scalar(-1)) {
    // The outermost pixels get no node, so the neighbour lookups below stay inside the picture
    // without bound checks.
    for (int y = 1; y + 1 < skeleton.rows; ++y) {
        const uchar* row = skeleton.ptr<uchar>(y);
        int* index = index_.ptr<int>(y);
        for (int x = 1; x + 1 < skeleton.cols; ++x) {
            if (row[x] != 0) {
                index[x] = static_cast<int>(pixels_.size());
                pixels_.emplace_back(x, y);
            }
        }
    }
    first_.reserve(pixels_.size() + 1);
    neighbours_.reserve(pixels_.size() * 2 + 8);
    steps_.reserve(pixels_.size() * 2 + 8);
    for (const cv::Point& p : pixels_) {
        // Node i's links run from first_[i] up to, but not including, first_[i + 1], in
        // neighbours_ and steps_ alike.
        first_.push_back(static_cast<int>(neighbours_.size()));
        for (int dy = -1; dy <= 1; ++dy) {
            const int* row = index_.ptr<int>(p.y + dy);
            for (int dx = -1; dx <= 1; ++dx) {
                const int n = row[p.x + dx];
                if ((dx != 0 || dy != 0) && n >= 0) {
                    neighbours_.push_back(n);
                    steps_.push_back(static_cast<char>(dx != 0 && dy != 0 ? kDiagonal : kStraight));
                }
            }
        }
    }
    // The closing entry gives the last node an end as well.
    first_.push_back(static_cast<int>(neighbours_.size()));
}

int SkeletonGraph::nodeAt(cv::Point p) const {
    if (p.x < 0 || p.y < 0 || p.x >= index_.cols || p.y >= index_.rows)
        return -1;
    return index_.at<int>(p);
}

// Marks are tested on neighbours only, so a marked source still roots a tree. A source out of
// range gives an empty order.
SkeletonGraph::Tree SkeletonGraph::treeFrom(int source, const std::vector<char>* leftOut) const {
    Tree t;
    t.distance.assign(pixels_.size(), -1);
    t.parent.assign(pixels_.size(), -1);
    if (source < 0 || source >= size())
        return t;
    t.order.reserve(pixels_.size());
    // Dial's algorithm: steps are at most kDiagonal, so kDiagonal + 1 buckets in turn hold every
    // distance still to settle.
    constexpr int kBuckets = kDiagonal + 1;
    std::array<std::vector<int>, kBuckets> buckets;
    t.distance[static_cast<std::size_t>(source)] = 0;
    buckets[0].push_back(source);
    std::size_t waiting = 1;
    std::vector<int> current;
    for (int d = 0; waiting > 0; ++d) {
        // With 8 buckets, a step of 5 or 7 from distance 6 lands in bucket 3 (11) or 5 (13), never
        // in the one being emptied.
        std::vector<int>& bucket = buckets[static_cast<std::size_t>(d % kBuckets)];
        current.swap(bucket);
        bucket.clear();
        waiting -= current.size();
        for (const int node : current) {
            if (t.distance[static_cast<std::size_t>(node)] != d)
                continue;  // settled before, at a shorter distance
            t.order.push_back(node);
            forEachNeighbour(node, [&](int next, int step) {
                if (leftOut && (*leftOut)[static_cast<std::size_t>(next)])
                    return;
                int& known = t.distance[static_cast<std::size_t>(next)];
                // A node queued at 21 (14 + 7) may be queued again at 20 (15 + 5); the older entry
                // stays and is skipped when its turn comes.
                if (known < 0 || d + step < known) {
                    known = d + step;
                    t.parent[static_cast<std::size_t>(next)] = node;
                    buckets[static_cast<std::size_t>(known % kBuckets)].push_back(next);
                    ++waiting;
                }
            });
        }
        current.clear();
    }
    return t;
}

namespace {

// Of equally far nodes the first reached wins; -1 for an empty tree.
int farthestOf(const SkeletonGraph::Tree& t) {
    int best = t.order.empty() ? -1 : t.order.front();
    for (const int node : t.order) {
        if (t.distance[static_cast<std::size_t>(node)] > t.distance[static_cast<std::size_t>(best)])
            best = node;
    }
    return best;
}

}  // namespace

std::vector<int> longestPath(const SkeletonGraph& graph, int start,
                             const std::vector<char>* leftOut) {
    if (start < 0 || start >= graph.size())
        return {};
    // Twice the farthest node: from any node to one end, from that end to the other.
    const int end = farthestOf(graph.treeFrom(start, leftOut));
    const SkeletonGraph::Tree t = graph.treeFrom(end, leftOut);
    std::vector<int> path;
    // Runs from the far end back to `end`, whose parent of -1 stops the loop.
    for (int node = farthestOf(t); node >= 0; node = t.parent[static_cast<std::size_t>(node)])
        path.push_back(node);
    return path;
}

std::vector<cv::Point> longestSkeletonPath(const cv::Mat& skeleton) {
    const SkeletonGraph graph(skeleton);
    std::vector<cv::Point> path;
    // Nodes are numbered row by row, so node 0 is the leftmost pixel of the topmost row that has
    // any.
    for (const int node : longestPath(graph, 0))
        path.push_back(graph.pixel(node));
    return path;
}
