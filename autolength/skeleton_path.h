#pragma once
// A skeleton one pixel wide as a graph of its pixels, each joined to its 8 neighbours, and the
// trees of shortest paths through it; the longest path through it from one end to the other.

#include <vector>

#include <opencv2/core.hpp>

class SkeletonGraph {
public:
    // Steps along the skeleton, in fifths of a pixel: 5 straight, 7 diagonally (within 1 % of
    // sqrt 2), whole numbers so that shortest paths are found with a queue of buckets.
    static constexpr int kStraight = 5;
    static constexpr int kDiagonal = 7;

    // The non-zero pixels of `skeleton` (CV_8U; outermost rows and columns 0).
    explicit SkeletonGraph(const cv::Mat& skeleton);

    int size() const { return static_cast<int>(pixels_.size()); }
    cv::Point pixel(int node) const { return pixels_[static_cast<std::size_t>(node)]; }
    // The node at a pixel, or -1.
    int nodeAt(cv::Point p) const;

    // The shortest paths from `source` to every node connected to it, leaving out the nodes
    // `left out` marks (non-zero, when given): distances in fifths of a pixel (-1 where not
    // reached), each node's predecessor (-1 for the source and nodes not reached), and the nodes
    // reached in the order of their distance (each after its predecessor).
    struct Tree {
        std::vector<int> distance, parent, order;
    };
    Tree treeFrom(int source, const std::vector<char>* leftOut = nullptr) const;

    // The neighbours of `node` and the steps to them.
    template <typename Visit>
    void forEachNeighbour(int node, Visit&& visit) const {
        for (int i = first_[static_cast<std::size_t>(node)];
             i < first_[static_cast<std::size_t>(node) + 1]; ++i)
            visit(neighbours_[static_cast<std::size_t>(i)], steps_[static_cast<std::size_t>(i)]);
    }

private:
    std::vector<cv::Point> pixels_;
    cv::Mat index_;  // CV_32S: the node at each pixel, or -1
    std::vector<int> first_, neighbours_;
    std::vector<char> steps_;
};

// The pixels, in order, of the longest of the shortest paths between two pixels of `skeleton`
// (CV_8U, non-zero on it; outermost rows and columns 0), steps to the 8 neighbours counting 1
// straight and about sqrt 2 diagonally. On a tree that is its longest path. Only the part of the
// skeleton connected to its first pixel counts. Empty for an empty skeleton.
std::vector<cv::Point> longestSkeletonPath(const cv::Mat& skeleton);

// The same through `graph` from the nodes connected to `start`, leaving out the nodes `leftOut`
// marks: the path's nodes, in order.
std::vector<int> longestPath(const SkeletonGraph& graph, int start,
                             const std::vector<char>* leftOut = nullptr);
