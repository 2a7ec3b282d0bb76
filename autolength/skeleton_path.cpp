#include "autolength/skeleton_path.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace {

struct Graph {
    std::vector<cv::Point> pixels;
    std::vector<int> index;  // per pixel of the skeleton's picture: its node, or -1
    int cols = 0;
};

Graph graphOf(const cv::Mat& skeleton) {
    Graph g;
    g.cols = skeleton.cols;
    g.index.assign(skeleton.total(), -1);
    for (int y = 1; y + 1 < skeleton.rows; ++y) {
        const uchar* row = skeleton.ptr<uchar>(y);
        for (int x = 1; x + 1 < skeleton.cols; ++x) {
            if (row[x] != 0) {
                g.index[static_cast<std::size_t>(y) * g.cols + x] =
                    static_cast<int>(g.pixels.size());
                g.pixels.emplace_back(x, y);
            }
        }
    }
    return g;
}

// Distances from `from` to every node (Dijkstra), and each node's predecessor.
std::pair<std::vector<double>, std::vector<int>> distancesFrom(const Graph& g, int from) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> distance(g.pixels.size(), inf);
    std::vector<int> previous(g.pixels.size(), -1);
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    distance[static_cast<std::size_t>(from)] = 0;
    queue.emplace(0.0, from);
    while (!queue.empty()) {
        const auto [d, node] = queue.top();
        queue.pop();
        if (d > distance[static_cast<std::size_t>(node)])
            continue;
        const cv::Point p = g.pixels[static_cast<std::size_t>(node)];
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0)
                    continue;
                const int next = g.index[static_cast<std::size_t>(p.y + dy) * g.cols + (p.x + dx)];
                if (next < 0)
                    continue;
                const double step = dx != 0 && dy != 0 ? std::sqrt(2.0) : 1.0;
                if (d + step < distance[static_cast<std::size_t>(next)]) {
                    distance[static_cast<std::size_t>(next)] = d + step;
                    previous[static_cast<std::size_t>(next)] = node;
                    queue.emplace(d + step, next);
                }
            }
        }
    }
    return {std::move(distance), std::move(previous)};
}

int farthest(const std::vector<double>& distance) {
    int best = 0;
    for (std::size_t i = 0; i < distance.size(); ++i) {
        if (std::isfinite(distance[i]) && distance[i] > distance[static_cast<std::size_t>(best)])
            best = static_cast<int>(i);
    }
    return best;
}

}  // namespace

std::vector<cv::Point> longestSkeletonPath(const cv::Mat& skeleton) {
    const Graph g = graphOf(skeleton);
    if (g.pixels.empty())
        return {};
    // Twice the farthest pixel: from any pixel to one end, from that end to the other.
    const int end = farthest(distancesFrom(g, 0).first);
    const auto [distance, previous] = distancesFrom(g, end);
    std::vector<cv::Point> path;
    for (int node = farthest(distance); node >= 0; node = previous[static_cast<std::size_t>(node)])
        path.push_back(g.pixels[static_cast<std::size_t>(node)]);
    return path;
}
