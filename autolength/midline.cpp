#include "autolength/midline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "autolength/interruption.h"
#include "autolength/neck_split.h"
#include "autolength/skeleton_path.h"
#include "autolength/thinning.h"

namespace {

// The skeleton is found on a copy of the body reduced to about this many pixels, as long as the
// body stays at least kMinHalfWidth pixels wide on either side of its midline there; and reduced
// so far at least that it is no more than kMaxHalfWidth, and that its box holds no more than
// kMaxWorkingBox pixels (a thin line wound over a large area: a spiral).
constexpr double kWorkingPixels = 1 << 18;
constexpr double kMaxWorkingBox = 1 << 22;
constexpr double kMinHalfWidth = 4;
constexpr double kMaxHalfWidth = 16;
// A body narrower than kMinHalfWidth is enlarged up to kMaxEnlargement times so that its half
// width is about kEnlargedHalfWidth.
constexpr int kMaxEnlargement = 4;
constexpr double kEnlargedHalfWidth = 6;
// Appendages: what leaves the body with a median half width of no more than kAppendage of the
// body's half width where it leaves it, nowhere wider than kAppendageWidest of it, to its free
// end (where setae leave a urosome together, they are wider for a little way).
constexpr double kAppendage = 1.0 / 3;
constexpr double kAppendageWidest = 0.5;
// and reaches beyond the body's disc there at least this many times its half width.
constexpr double kAppendageLength = 3;
// Where an appendage leaves a rounded end, the part of it still wider than this many times its
// own half width is the end's and stays body.
constexpr double kAppendageRoot = 1.25;
// Branches of the body from a fork to a free end within this many times the fork's half width
// are spurs.
constexpr double kSpur = 1.5;
// Three branches of the body longer than this many times its half width where they meet: bodies
// that cross, or an object that branches.
constexpr double kLongBranch = 2;
// The skeleton's last stretch before each end, as long as this many times the body's half width
// there, is no guide to the body's direction (a rectangle's skeleton forks into its corners) and
// is replaced by the end carried on along the direction before it.
constexpr double kEndTrim = 1.2;
// Each end's direction is taken over this many times the body's half width there.
constexpr double kDirectionSpan = 2;
// Half of the moving average over the skeleton's pixels that takes out their staircase.
constexpr int kSmoothing = 3;
// A midline is centred on the body's cross-sections at up to this many points.
constexpr int kCentredPoints = 20000;
// An appendage carries the body on at an end when it leaves within this angle of the end's
// direction, and within twice the body's half width of the end or this share of its widest.
constexpr double kTailDegrees = 30;
constexpr double kTailNear = 0.25;

// The body reduced (or enlarged) for the skeleton: `mask` (0 and 255, zero frame of at least a
// pixel), with full-size pixel coordinates base + scale * (x, y) for its pixel (x, y).
struct Working {
    cv::Mat mask;
    double scale = 1;
    cv::Point2d base;

    cv::Point2d toFull(cv::Point2d p) const { return base + scale * p; }
    cv::Point toWorking(QPoint full) const {
        return {static_cast<int>(std::lround((full.x() - base.x) / scale)),
                static_cast<int>(std::lround((full.y() - base.y) / scale))};
    }
};

// Area over border length: the half width of a long body, half the radius of a round one.
double halfWidthOf(const cv::Mat& body) {
    std::int64_t area = 0, border = 0;
    for (int y = 1; y + 1 < body.rows; ++y) {
        const uchar* above = body.ptr<uchar>(y - 1);
        const uchar* row = body.ptr<uchar>(y);
        const uchar* below = body.ptr<uchar>(y + 1);
        for (int x = 1; x + 1 < body.cols; ++x) {
            if (row[x] == 0)
                continue;
            ++area;
            if (above[x] == 0 || below[x] == 0 || row[x - 1] == 0 || row[x + 1] == 0)
                ++border;
        }
    }
    return static_cast<double>(area) / std::max<std::int64_t>(1, border);
}

int reductionFor(const cv::Mat& body, double halfWidth) {
    const double total = static_cast<double>(body.total());
    int scale = static_cast<int>(std::ceil(std::sqrt(total / kWorkingPixels)));
    scale = std::max(scale, static_cast<int>(halfWidth / kMaxHalfWidth));
    scale = std::min(scale, static_cast<int>(halfWidth / kMinHalfWidth));
    scale = std::max(scale, static_cast<int>(std::ceil(std::sqrt(total / kMaxWorkingBox))));
    return std::max(1, scale);
}

// A small body enlarged `m` times from the grey levels around it, each working pixel on it when
// the grey level interpolated at its centre reaches the outline's: so that a leg of one pixel
// and a urosome of two are told apart by their width.
Working enlargedCopy(const ObjectRegion& region, int m) {
    Working w;
    w.scale = 1.0 / m;
    const cv::Point2d origin(region.bodyOrigin.x(), region.bodyOrigin.y());
    w.base = origin + cv::Point2d(0.5 / m - 0.5, 0.5 / m - 0.5);
    cv::Mat near;
    cv::dilate(region.body, near, cv::Mat());
    const cv::Mat& g = region.grey;
    const double level = std::abs(region.outline - region.background);
    w.mask = cv::Mat::zeros(region.body.rows * m, region.body.cols * m, CV_8U);
    for (int j = m; j + m < w.mask.rows; ++j) {
        const double fy = (j + 0.5) / m - 0.5;
        const int by = std::clamp(static_cast<int>(std::lround(fy)), 0, near.rows - 1);
        const double gy =
            std::clamp(region.bodyOrigin.y() + fy - region.window.top(), 0.0, g.rows - 1.0);
        const int y0 = static_cast<int>(gy), y1 = std::min(y0 + 1, g.rows - 1);
        const double ty = gy - y0;
        uchar* out = w.mask.ptr<uchar>(j);
        for (int i = m; i + m < w.mask.cols; ++i) {
            const double fx = (i + 0.5) / m - 0.5;
            const int bx = std::clamp(static_cast<int>(std::lround(fx)), 0, near.cols - 1);
            if (near.at<uchar>(by, bx) == 0)
                continue;
            const double gx =
                std::clamp(region.bodyOrigin.x() + fx - region.window.left(), 0.0, g.cols - 1.0);
            const int x0 = static_cast<int>(gx), x1 = std::min(x0 + 1, g.cols - 1);
            const double tx = gx - x0;
            const double v =
                (1 - ty) * ((1 - tx) * g.at<uchar>(y0, x0) + tx * g.at<uchar>(y0, x1)) +
                ty * ((1 - tx) * g.at<uchar>(y1, x0) + tx * g.at<uchar>(y1, x1));
            const double contrast = region.dark ? region.background - v : v - region.background;
            if (contrast >= level)
                out[i] = 255;
        }
    }
    // The piece that holds the seed, its holes filled.
    cv::Mat pieces;
    cv::connectedComponents(w.mask, pieces, 8, CV_32S);
    const cv::Point seed = w.toWorking(region.seed);
    int keep = 0;
    for (int r = 0; r <= 2 * m && keep == 0; ++r) {
        for (int y = seed.y - r; y <= seed.y + r && keep == 0; ++y)
            for (int x = seed.x - r; x <= seed.x + r && keep == 0; ++x)
                if (x >= 0 && y >= 0 && x < pieces.cols && y < pieces.rows)
                    keep = pieces.at<int>(y, x);
    }
    if (keep == 0)
        return Working{};
    w.mask = pieces == keep;
    cv::floodFill(w.mask, cv::Point(0, 0), cv::Scalar(128), nullptr, cv::Scalar(), cv::Scalar(), 4);
    cv::Mat outsideToZero(1, 256, CV_8U, cv::Scalar(255));
    outsideToZero.at<uchar>(128) = 0;
    cv::LUT(w.mask, outsideToZero, w.mask);
    return w;
}

Working workingCopy(const ObjectRegion& region) {
    const double halfWidth = halfWidthOf(region.body);
    const cv::Point2d origin(region.bodyOrigin.x(), region.bodyOrigin.y());
    const int k = reductionFor(region.body, halfWidth);
    if (k == 1 && halfWidth < kMinHalfWidth) {
        // Small: enlarged so that its half width is about kEnlargedHalfWidth, as long as the
        // enlarged box stays within kWorkingPixels.
        const double total = static_cast<double>(region.body.total());
        const int m =
            std::min({kMaxEnlargement, static_cast<int>(std::ceil(kEnlargedHalfWidth / halfWidth)),
                      static_cast<int>(std::sqrt(kWorkingPixels / total))});
        if (m >= 2) {
            Working w = enlargedCopy(region, m);
            if (!w.mask.empty())
                return w;
        }
    }
    Working w;
    w.scale = k;
    if (k == 1) {
        w.mask = region.body;  // only read from here on
        w.base = origin;
        return w;
    }
    // Each working pixel is on the body when most of its k x k pixels are, and a frame of one
    // pixel goes round them all.
    const cv::Mat& body = region.body;
    const int cols = (body.cols + k - 1) / k, rows = (body.rows + k - 1) / k;
    // The mean of each k x k block (the box padded with background to whole blocks), on it when
    // at least half.
    cv::Mat padded;
    cv::copyMakeBorder(body, padded, 0, rows * k - body.rows, 0, cols * k - body.cols,
                       cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat means;
    cv::resize(padded, means, cv::Size(cols, rows), 0, 0, cv::INTER_AREA);
    w.mask = cv::Mat::zeros(rows + 2, cols + 2, CV_8U);
    cv::threshold(means, w.mask(cv::Rect(1, 1, cols, rows)), 127, 255, cv::THRESH_BINARY);
    // Pixel (x, y) of the frame-less reduction covers full-size pixels from k x on; its centre.
    w.base = origin + cv::Point2d((k - 1) / 2.0 - k, (k - 1) / 2.0 - k);
    return w;
}

cv::Mat distanceOf(const cv::Mat& mask) {
    cv::Mat distance;
    cv::distanceTransform(mask, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    return distance;
}

// The piece of a region cut at its necks that holds `seed` (working pixels), or the nearest.
int pieceAt(const MaskPieces& pieces, cv::Point seed) {
    const cv::Mat& labels = pieces.labels;
    for (int r = 0; r < std::max(labels.rows, labels.cols); ++r) {
        int best = 0;
        std::int64_t bestD = 0;
        for (int y = seed.y - r; y <= seed.y + r; ++y) {
            if (y < 0 || y >= labels.rows)
                continue;
            const bool edgeRow = y == seed.y - r || y == seed.y + r;
            for (int x = seed.x - r; x <= seed.x + r; x += edgeRow ? 1 : std::max(1, 2 * r)) {
                if (x < 0 || x >= labels.cols || labels.at<int>(y, x) == 0)
                    continue;
                const std::int64_t d = std::int64_t(x - seed.x) * (x - seed.x) +
                                       std::int64_t(y - seed.y) * (y - seed.y);
                if (best == 0 || d < bestD) {
                    best = labels.at<int>(y, x);
                    bestD = d;
                }
            }
        }
        if (best != 0)
            return best;
    }
    return 0;
}

// The body's skeleton as a tree from its widest point, and which of its branches are
// appendages.
struct Skeleton {
    cv::Mat pixels;  // CV_8U, 255 on the skeleton
    SkeletonGraph graph;
    SkeletonGraph::Tree tree;
    std::vector<float> halfWidth;     // per node: the body's half width there
    std::vector<char> appendage;      // per node
    std::vector<char> spur;           // per node: a short branch of the body (a corner, a bump)
    std::vector<int> appendageRoots;  // the first node of each appendage, nearest the body
    std::vector<int> childStart, children;  // the tree's children of each node
    int root = -1;

    explicit Skeleton(cv::Mat skeleton) : pixels(std::move(skeleton)), graph(pixels) {}
    bool reached(int node) const { return tree.distance[static_cast<std::size_t>(node)] >= 0; }
    bool isBody(int node) const {
        return reached(node) && !appendage[static_cast<std::size_t>(node)];
    }
    template <typename Visit>
    void forEachChild(int node, Visit&& visit) const {
        for (int i = childStart[static_cast<std::size_t>(node)];
             i < childStart[static_cast<std::size_t>(node) + 1]; ++i)
            visit(children[static_cast<std::size_t>(i)]);
    }
    int step(int from, int to) const {
        return tree.distance[static_cast<std::size_t>(to)] -
               tree.distance[static_cast<std::size_t>(from)];
    }
};

// The appendages of skeleton `s` (see analysedSkeleton), `widestBelow` the widest half width
// within each node's subtree.
void findAppendagesOf(Skeleton& s, const std::vector<float>& widestBelow) {
    const int n = s.graph.size();
    // How far each subtree reaches below its top (fifths of a pixel).
    std::vector<int> reachBelow(static_cast<std::size_t>(n), 0);
    for (auto it = s.tree.order.rbegin(); it != s.tree.order.rend(); ++it) {
        const int p = s.tree.parent[static_cast<std::size_t>(*it)];
        if (p >= 0)
            reachBelow[static_cast<std::size_t>(p)] =
                std::max(reachBelow[static_cast<std::size_t>(p)],
                         reachBelow[static_cast<std::size_t>(*it)] + s.step(p, *it));
    }
    // From every node, each child's branch beyond the node's disc.
    std::vector<int> stack, frontier, cuts;
    std::vector<float> widths;
    for (std::size_t i = 0; i < s.tree.order.size(); ++i) {
        if ((i & 0x3fff) == 0x3fff)
            checkCancelled();
        const int u = s.tree.order[i];
        const double width = s.halfWidth[static_cast<std::size_t>(u)];
        const int disc = static_cast<int>(std::ceil((width + 1) * SkeletonGraph::kStraight));
        s.forEachChild(u, [&](int c) {
            frontier.clear();
            stack.assign(1, c);
            float beyond = 0;
            int longest = 0;
            while (!stack.empty()) {
                const int v = stack.back();
                stack.pop_back();
                if (s.step(u, v) > disc) {
                    frontier.push_back(v);
                    beyond = std::max(beyond, widestBelow[static_cast<std::size_t>(v)]);
                    longest = std::max(
                        longest, s.step(u, v) - disc + reachBelow[static_cast<std::size_t>(v)]);
                    continue;
                }
                s.forEachChild(v, [&](int w) { stack.push_back(w); });
            }
            if (frontier.empty() || beyond > kAppendageWidest * width)
                return;
            widths.clear();
            stack = frontier;
            while (!stack.empty()) {
                const int v = stack.back();
                stack.pop_back();
                widths.push_back(s.halfWidth[static_cast<std::size_t>(v)]);
                s.forEachChild(v, [&](int w) { stack.push_back(w); });
            }
            std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
            const double own = widths[widths.size() / 2];
            // What reaches no further than a few of its own widths is the body's rounded end.
            if (static_cast<double>(longest) / SkeletonGraph::kStraight <
                kAppendageLength * own + 2)
                return;
            if (own <= kAppendage * width) {
                cuts.insert(cuts.end(), frontier.begin(), frontier.end());
            }
        });
    }
    // Each candidate in turn, nearest the widest point first: its root moved out of the rounded
    // end it may leave, to where it is about as wide as further out; then it is an appendage if
    // it is thin beside the body where it now leaves it (not beside a wider part further in).
    const auto subtreeOf = [&](int top, std::vector<int>& nodes) {
        nodes.clear();
        stack.assign(1, top);
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            nodes.push_back(v);
            s.forEachChild(v, [&](int w) { stack.push_back(w); });
        }
    };
    const auto medianWidth = [&](const std::vector<int>& nodes) {
        widths.clear();
        for (const int v : nodes)
            widths.push_back(s.halfWidth[static_cast<std::size_t>(v)]);
        std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
        return static_cast<double>(widths[widths.size() / 2]);
    };
    const float widest = s.halfWidth[static_cast<std::size_t>(s.root)];
    // The body's half width where an appendage `own` wide leaves it at `root`: the widest of the
    // nodes towards the widest point whose disc reaches the appendage.
    const auto bodyAt = [&](int root, double own) {
        double body = 0;
        for (int a = s.tree.parent[static_cast<std::size_t>(root)]; a >= 0;
             a = s.tree.parent[static_cast<std::size_t>(a)]) {
            const double far = static_cast<double>(s.step(a, root)) / SkeletonGraph::kStraight;
            if (far > widest + own + 2)
                break;
            const double w = s.halfWidth[static_cast<std::size_t>(a)];
            if (far <= w + own + 2)
                body = std::max(body, w);
        }
        return body;
    };
    std::sort(cuts.begin(), cuts.end(), [&](int a, int b) {
        return s.tree.distance[static_cast<std::size_t>(a)] <
               s.tree.distance[static_cast<std::size_t>(b)];
    });
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<int> nodes, roots;
    for (const int cut : cuts) {
        if (s.appendage[static_cast<std::size_t>(cut)])
            continue;
        subtreeOf(cut, nodes);
        const double own = kAppendageRoot * medianWidth(nodes) + 0.5;
        // Out of the rounded end: the nodes wider than `own` from the cut on, narrowing as they
        // go, are the body's, up to where branches part or the end has narrowed to half.
        roots.clear();
        int v = cut;
        const double stop = std::max(own, 0.5 * s.halfWidth[static_cast<std::size_t>(cut)]);
        // The one child of `node`, or -1.
        const auto onlyChild = [&](int node) {
            int only = -1, count = 0;
            s.forEachChild(node, [&](int w) {
                only = w;
                ++count;
            });
            return count == 1 ? only : -1;
        };
        for (;;) {
            const float here = s.halfWidth[static_cast<std::size_t>(v)];
            const int next = onlyChild(v);
            const int after = next >= 0 ? onlyChild(next) : -1;
            // A rounded end narrows by about a pixel a step; setae lying together do not.
            const bool narrowing =
                next >= 0 &&
                (s.halfWidth[static_cast<std::size_t>(next)] < here - 0.25f ||
                 (after >= 0 && s.halfWidth[static_cast<std::size_t>(after)] < here - 0.5f));
            if (here <= stop || !narrowing) {
                if (here <= stop || next >= 0)
                    roots.push_back(v);
                else
                    s.forEachChild(v, [&](int w) { roots.push_back(w); });
                break;
            }
            v = next;
        }
        for (const int root : roots) {
            subtreeOf(root, nodes);
            const double thin = medianWidth(nodes);
            if (thin > kAppendage * bodyAt(root, thin))
                continue;
            for (const int v : nodes)
                s.appendage[static_cast<std::size_t>(v)] = 1;
        }
    }
    for (const int v : s.tree.order) {
        const int p = s.tree.parent[static_cast<std::size_t>(v)];
        if (s.appendage[static_cast<std::size_t>(v)] && p >= 0 &&
            !s.appendage[static_cast<std::size_t>(p)])
            s.appendageRoots.push_back(v);
    }
}

// The skeleton of `mask` with `distance` its distance transform, its appendages found: from any
// point of the body, what lies beyond the disc the body's half width there makes, along one
// branch of the tree (away from the widest point), is an appendage when it is thin beside that
// half width (see kAppendage). Legs and antennae leave the body so; a tail that narrows
// gradually never does, nor does a urosome a third of its prosome's width or more. Without
// `findAppendages`, the skeleton and its spurs only.
Skeleton analysedSkeleton(const cv::Mat& mask, const cv::Mat& distance, bool findAppendages) {
    cv::Mat thin = mask.clone();
    thinToSkeleton(thin);
    checkCancelled();
    Skeleton s(std::move(thin));
    const int n = s.graph.size();
    s.halfWidth.resize(static_cast<std::size_t>(n));
    s.appendage.assign(static_cast<std::size_t>(n), 0);
    if (n == 0)
        return s;
    for (int v = 0; v < n; ++v) {
        s.halfWidth[static_cast<std::size_t>(v)] = distance.at<float>(s.graph.pixel(v));
        if (s.root < 0 || s.halfWidth[static_cast<std::size_t>(v)] >
                              s.halfWidth[static_cast<std::size_t>(s.root)])
            s.root = v;
    }
    s.tree = s.graph.treeFrom(s.root);
    checkCancelled();
    // Children lists.
    s.childStart.assign(static_cast<std::size_t>(n) + 1, 0);
    for (const int v : s.tree.order) {
        const int p = s.tree.parent[static_cast<std::size_t>(v)];
        if (p >= 0)
            ++s.childStart[static_cast<std::size_t>(p) + 1];
    }
    for (int v = 0; v < n; ++v)
        s.childStart[static_cast<std::size_t>(v) + 1] += s.childStart[static_cast<std::size_t>(v)];
    s.children.resize(static_cast<std::size_t>(s.childStart.back()));
    {
        std::vector<int> fill(s.childStart.begin(), s.childStart.end() - 1);
        for (const int v : s.tree.order) {
            const int p = s.tree.parent[static_cast<std::size_t>(v)];
            if (p >= 0)
                s.children[static_cast<std::size_t>(fill[static_cast<std::size_t>(p)]++)] = v;
        }
    }
    // The widest half width within each subtree.
    std::vector<float> widestBelow(s.halfWidth);
    for (auto it = s.tree.order.rbegin(); it != s.tree.order.rend(); ++it) {
        const int p = s.tree.parent[static_cast<std::size_t>(*it)];
        if (p >= 0)
            widestBelow[static_cast<std::size_t>(p)] =
                std::max(widestBelow[static_cast<std::size_t>(p)],
                         widestBelow[static_cast<std::size_t>(*it)]);
    }
    if (findAppendages)
        findAppendagesOf(s, widestBelow);
    // Spurs: branches of the body from a fork to a free end that stay within half as far again as
    // the fork's disc (a rectangle's corners, the root of an appendage left on the body). No
    // midline ends in one.
    s.spur.assign(static_cast<std::size_t>(n), 0);
    std::vector<int> bodyChildren(static_cast<std::size_t>(n), 0);
    for (const int v : s.tree.order) {
        const int p = s.tree.parent[static_cast<std::size_t>(v)];
        if (p >= 0 && s.isBody(v))
            ++bodyChildren[static_cast<std::size_t>(p)];
    }
    for (const int leaf : s.tree.order) {
        if (!s.isBody(leaf) || bodyChildren[static_cast<std::size_t>(leaf)] != 0)
            continue;
        int fork = s.tree.parent[static_cast<std::size_t>(leaf)];
        while (fork >= 0 && bodyChildren[static_cast<std::size_t>(fork)] < 2)
            fork = s.tree.parent[static_cast<std::size_t>(fork)];
        if (fork < 0)
            continue;
        const double reach = kSpur * s.halfWidth[static_cast<std::size_t>(fork)] + 1;
        if (s.step(fork, leaf) > reach * SkeletonGraph::kStraight)
            continue;
        for (int v = leaf; v != fork; v = s.tree.parent[static_cast<std::size_t>(v)])
            s.spur[static_cast<std::size_t>(v)] = 1;
    }
    return s;
}

// Whether three long branches of the body meet anywhere: the bodies cross, or the object
// branches, and no one midline runs through it.
bool branchesCross(const Skeleton& s) {
    const int n = s.graph.size();
    if (n == 0)
        return false;
    // How far the body reaches below each node, and beyond it through its parent.
    std::vector<int> below(static_cast<std::size_t>(n), 0), above(static_cast<std::size_t>(n), 0);
    for (auto it = s.tree.order.rbegin(); it != s.tree.order.rend(); ++it) {
        const int v = *it;
        const int p = s.tree.parent[static_cast<std::size_t>(v)];
        if (p >= 0 && s.isBody(v))
            below[static_cast<std::size_t>(p)] =
                std::max(below[static_cast<std::size_t>(p)],
                         below[static_cast<std::size_t>(v)] + s.step(p, v));
    }
    for (const int v : s.tree.order) {
        if (!s.isBody(v))
            continue;
        // The two longest branches below, so that each child knows the longest besides its own.
        int first = -1, second = -1, firstChild = -1;
        s.forEachChild(v, [&](int c) {
            if (!s.isBody(c))
                return;
            const int reach = below[static_cast<std::size_t>(c)] + s.step(v, c);
            if (reach > first) {
                second = first;
                first = reach;
                firstChild = c;
            } else if (reach > second) {
                second = reach;
            }
        });
        const int longEnough =
            static_cast<int>((kLongBranch * s.halfWidth[static_cast<std::size_t>(v)] + 2) *
                             SkeletonGraph::kStraight);
        int longBranches = s.tree.parent[static_cast<std::size_t>(v)] >= 0 &&
                                   above[static_cast<std::size_t>(v)] >= longEnough
                               ? 1
                               : 0;
        s.forEachChild(v, [&](int c) {
            if (!s.isBody(c))
                return;
            const int reach = below[static_cast<std::size_t>(c)] + s.step(v, c);
            if (reach >= longEnough)
                ++longBranches;
            const int besides = c == firstChild ? second : first;
            above[static_cast<std::size_t>(c)] =
                s.step(v, c) + std::max(above[static_cast<std::size_t>(v)], std::max(0, besides));
        });
        if (longBranches >= 3)
            return true;
    }
    return false;
}

// The body without its appendages: what discs of a third of the body's widest half width cover
// inside it (its own smooth shape: round tips and corners, no leg roots), and the mask's pixels
// nearer to a body node of the skeleton than to an appendage's (a urosome, a tapering tail); of
// those the piece round the widest point. And the pieces of the rest.
struct BodyParts {
    cv::Mat body;  // CV_8U, 255 on the body
    cv::Mat rest;  // CV_32S: the appendage each pixel of the rest belongs to, or 0
};

// What discs of `radius` inside `mask` cover (an opening, done with distance transforms; its
// `distance` transform given).
cv::Mat openedBy(const cv::Mat& mask, const cv::Mat& distance, double radius) {
    // A pixel's distance counts to the nearest pixel centre outside: half a pixel beyond the
    // outline.
    cv::Mat notInner = distance < radius + 0.5;
    cv::Mat toInner;
    cv::distanceTransform(notInner, toInner, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    return (toInner <= radius + 0.5) & mask;
}

BodyParts withoutAppendages(const cv::Mat& mask, const cv::Mat& maskDistance, const Skeleton& s) {
    BodyParts parts;
    if (s.appendageRoots.empty()) {
        parts.body = mask;
        parts.rest = cv::Mat::zeros(mask.size(), CV_32S);
        return parts;
    }
    cv::Mat nodes(mask.size(), CV_8U, cv::Scalar(255));
    for (int v = 0; v < s.graph.size(); ++v)
        nodes.at<uchar>(s.graph.pixel(v)) = 0;
    cv::Mat distance, labels;
    cv::distanceTransform(nodes, distance, labels, cv::DIST_L2, cv::DIST_MASK_5,
                          cv::DIST_LABEL_PIXEL);
    double most = 0;
    cv::minMaxLoc(labels, nullptr, &most);
    std::vector<char> appendageLabel(static_cast<std::size_t>(most) + 1, 0);
    for (int v = 0; v < s.graph.size(); ++v) {
        if (s.appendage[static_cast<std::size_t>(v)])
            appendageLabel[static_cast<std::size_t>(labels.at<int>(s.graph.pixel(v)))] = 1;
    }
    const cv::Mat opened =
        openedBy(mask, maskDistance, kAppendage * s.halfWidth[static_cast<std::size_t>(s.root)]);
    cv::Mat body = cv::Mat::zeros(mask.size(), CV_8U);
    for (int y = 0; y < mask.rows; ++y) {
        const uchar* m = mask.ptr<uchar>(y);
        const uchar* o = opened.ptr<uchar>(y);
        const int* l = labels.ptr<int>(y);
        uchar* b = body.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x)
            b[x] = m[x] != 0 && (o[x] != 0 || !appendageLabel[static_cast<std::size_t>(l[x])]) ? 255
                                                                                               : 0;
    }
    cv::Mat pieces;
    cv::connectedComponents(body, pieces, 8, CV_32S);
    const int keep = pieces.at<int>(s.graph.pixel(s.root));
    parts.body = pieces == keep;
    cv::Mat rest = mask & ~parts.body;
    cv::connectedComponents(rest, parts.rest, 8, CV_32S);
    return parts;
}

// A moving average over `points`, narrowed towards the ends so that they stay where they are.
std::vector<cv::Point2d> averaged(const std::vector<cv::Point2d>& points) {
    const int n = static_cast<int>(points.size());
    std::vector<cv::Point2d> out(points.size());
    for (int i = 0; i < n; ++i) {
        const int half = std::min({kSmoothing, i, n - 1 - i});
        cv::Point2d sum(0, 0);
        for (int j = i - half; j <= i + half; ++j)
            sum += points[static_cast<std::size_t>(j)];
        out[static_cast<std::size_t>(i)] = sum / (2.0 * half + 1);
    }
    return out;
}

// Points one working pixel apart along the polyline through `points`, its ends kept.
std::vector<cv::Point2d> evenlySpaced(const std::vector<cv::Point2d>& points) {
    std::vector<cv::Point2d> even{points.front()};
    double carried = 0;  // length since the last point put down
    for (std::size_t i = 1; i < points.size(); ++i) {
        const cv::Point2d from = points[i - 1], to = points[i];
        const double length = cv::norm(to - from);
        double at = 1.0 - carried;
        while (at <= length) {
            even.push_back(from + (to - from) * (at / length));
            at += 1.0;
        }
        carried = length - (at - 1.0);
    }
    if (cv::norm(even.back() - points.back()) > 1e-9)
        even.push_back(points.back());
    return even;
}

float valueAt(const cv::Mat& distance, cv::Point2d p) {
    const int x = std::clamp(static_cast<int>(std::floor(p.x + 0.5)), 0, distance.cols - 1);
    const int y = std::clamp(static_cast<int>(std::floor(p.y + 0.5)), 0, distance.rows - 1);
    return distance.at<float>(y, x);
}

// The pixel nearest to `p` (rounding halves up, which is all a mask needs and cheaper than
// std::lround).
int nearest(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

bool insideMask(const cv::Mat& mask, cv::Point2d p) {
    if (!(p.x > -0.5 && p.y > -0.5 && p.x < mask.cols - 0.5 && p.y < mask.rows - 0.5))
        return false;
    return mask.ptr<uchar>(nearest(p.y))[nearest(p.x)] != 0;
}

cv::Point2d unit(cv::Point2d v) {
    const double n = cv::norm(v);
    return n > 0 ? v / n : cv::Point2d(1, 0);
}

// Where the body's outline lies along rays from points of the working copy: first as far as the
// body without appendages reaches there, then, close to that, to a fraction of a full-size pixel
// on the grey levels of the picture (where they cross the outline's level), unless the body found
// in the picture goes on further than `slack` beyond: there an appendage goes on, or the working
// copy's end, and the reach of the body without appendages holds.
class Outline {
public:
    Outline(const ObjectRegion& region, const Working& working, const cv::Mat& body)
        : region_(region), working_(working), body_(body) {}

    // Full-size pixels from `from` (working pixels) along `direction` to the outline. Where the
    // region goes on beyond `slack` (an appendage, or an object it was cut from), the end of the
    // body without appendages there; or, with `touching`, the contact with the other object when
    // the region narrows there and widens again.
    double reach(cv::Point2d from, cv::Point2d direction, double slack, double touching = 0) const {
        constexpr double step = 0.25;
        double t = 0;
        while (insideMask(body_, from + (t + step) * direction))
            t += step;
        const double k = working_.scale;
        const double reached = k * (t + step / 2);

        const cv::Point2d start = working_.toFull(from);
        const cv::Point2d bodyOrigin(region_.bodyOrigin.x(), region_.bodyOrigin.y());
        const auto inBody = [&](double s) {
            return insideMask(region_.body, start + s * direction - bodyOrigin);
        };
        double s = std::max(0.0, reached - 2 * k - 1);
        while (s > 0 && !inBody(s))
            s -= step;
        const double limit = reached + slack;
        while (s <= limit && inBody(s))
            s += step;
        if (s > limit) {
            if (touching > 0) {
                const std::optional<double> contact = narrowing(from, direction, touching, true);
                if (contact)
                    return *contact;
            }
            return reached;
        }
        return crossingNear(start, direction, s);
    }

    // Full-size pixels from `from` (working pixels) along `direction` to the narrowest
    // cross-section of the region near where the body without appendages ends that way: where
    // the body was cut from an object it touches, the contact between the two. With
    // `widensAgain`, none unless the region is twice as wide again beyond it (an object, not an
    // appendage going on).
    double neck(cv::Point2d from, cv::Point2d direction, double halfWidth) const {
        double t = 0;
        while (insideMask(body_, from + (t + 0.25) * direction))
            t += 0.25;
        return narrowing(from, direction, halfWidth, false).value_or(working_.scale * (t + 0.125));
    }

    std::optional<double> narrowing(cv::Point2d from, cv::Point2d direction, double halfWidth,
                                    bool widensAgain) const {
        constexpr double step = 0.5;
        double t = 0;
        while (insideMask(body_, from + (t + 0.25) * direction))
            t += 0.25;
        const double k = working_.scale;
        const double reached = k * (t + 0.125);
        const cv::Point2d start = working_.toFull(from);
        const cv::Point2d bodyOrigin(region_.bodyOrigin.x(), region_.bodyOrigin.y());
        const cv::Point2d across(-direction.y, direction.x);
        const double most = 4 * halfWidth * k + 4;
        const auto width = [&](double s) {
            const cv::Point2d q = start + s * direction - bodyOrigin;
            if (!insideMask(region_.body, q))
                return 0.0;
            double w = step;
            for (double a = step; a < most && insideMask(region_.body, q + a * across); a += step)
                w += step;
            for (double a = step; a < most && insideMask(region_.body, q - a * across); a += step)
                w += step;
            return w;
        };
        double best = reached, narrowest = 1e300, widestBeyond = 0;
        const double back = 2 * k + 2, ahead = (halfWidth + 4) * k + 2;
        for (double s = std::max(0.0, reached - back); s <= reached + ahead; s += step) {
            const double w = width(s);
            if (w <= 0)
                break;
            if (w < narrowest - 1e-9 ||
                (w < narrowest + 1e-9 && std::abs(s - reached) < std::abs(best - reached))) {
                narrowest = w;
                best = s;
                widestBeyond = 0;
            } else {
                widestBeyond = std::max(widestBeyond, w);
            }
        }
        if (narrowest > 1e299 || (widensAgain && widestBeyond < 2 * narrowest))
            return std::nullopt;
        return best;
    }

    cv::Point2d toFull(cv::Point2d p) const { return working_.toFull(p); }
    double scale() const { return working_.scale; }

private:
    // Where the grey levels cross the outline's level going out along the ray from `start`, near
    // `s`, the first step found outside the body.
    double crossingNear(cv::Point2d start, cv::Point2d direction, double s) const {
        constexpr double step = 0.125;
        const double level = std::abs(region_.outline - region_.background);
        double previous = contrastAt(start + (s - 1.0) * direction);
        for (double t = s - 1.0 + step; t <= s + 0.5; t += step) {
            const double c = contrastAt(start + t * direction);
            if (previous >= level && c < level)
                return t - step + step * (previous - level) / (previous - c);
            previous = c;
        }
        return s - step / 2;
    }

    // The contrast to the background at full-size point `p`, bilinear; none beyond the picture.
    double contrastAt(cv::Point2d p) const {
        const QRect& w = region_.window;
        const cv::Mat& g = region_.grey;
        const double x = p.x - w.left(), y = p.y - w.top();
        if (x < -0.5 || y < -0.5 || x > g.cols - 0.5 || y > g.rows - 0.5)
            return 0;
        const double cx = std::clamp(x, 0.0, g.cols - 1.0), cy = std::clamp(y, 0.0, g.rows - 1.0);
        const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
        const int x1 = std::min(x0 + 1, g.cols - 1), y1 = std::min(y0 + 1, g.rows - 1);
        const double fx = cx - x0, fy = cy - y0;
        const double v = (1 - fy) * ((1 - fx) * g.at<uchar>(y0, x0) + fx * g.at<uchar>(y0, x1)) +
                         fy * ((1 - fx) * g.at<uchar>(y1, x0) + fx * g.at<uchar>(y1, x1));
        return region_.dark ? region_.background - v : v - region_.background;
    }

    const ObjectRegion& region_;
    const Working& working_;
    const cv::Mat& body_;
};

// Each point moved across the path to the middle of the body's cross-section there. A thinned
// skeleton runs near the middle but not on it: thinning eats some directions faster than others,
// and a pixel more or less on either side tilts it. The move is the median of those of the
// points around, within half the body's width: where a leg leaves the body, the cross-sections
// beside it reach into its root, and they are a few among many.
std::vector<cv::Point2d> centred(const std::vector<cv::Point2d>& p, const Outline& outline,
                                 const cv::Mat& distance) {
    const int n = static_cast<int>(p.size());
    const double slack = outline.scale() + 1;
    std::vector<cv::Point2d> across(p.size());
    std::vector<double> move(p.size());
    for (int i = 0; i < n; ++i) {
        const cv::Point2d tangent =
            unit(p[static_cast<std::size_t>(std::min(n - 1, i + kSmoothing))] -
                 p[static_cast<std::size_t>(std::max(0, i - kSmoothing))]);
        across[static_cast<std::size_t>(i)] = cv::Point2d(-tangent.y, tangent.x);
    }
    // A long midline (a thread wound over the picture) is centred at every `stride`-th point and
    // in between as the points either side are: the cross-sections of a few pixels say no more.
    const int stride = std::max(1, n / kCentredPoints);
    for (int i = 0; i < n; i += stride) {
        if ((i & 0xfff) < stride)
            checkCancelled();
        const std::size_t at = static_cast<std::size_t>(i);
        const double a = outline.reach(p[at], across[at], slack);
        const double b = outline.reach(p[at], -across[at], slack);
        move[at] = 0.5 * (a - b) / outline.scale();
    }
    if (stride > 1) {
        for (int i = 0; i < n; ++i) {
            const int lo = i / stride * stride,
                      hi = std::min(lo + stride, (n - 1) / stride * stride);
            if (i == lo || hi <= lo)
                continue;
            const double t = static_cast<double>(i - lo) / (hi - lo);
            move[static_cast<std::size_t>(i)] = (1 - t) * move[static_cast<std::size_t>(lo)] +
                                                t * move[static_cast<std::size_t>(hi)];
        }
    }
    std::vector<cv::Point2d> out(p);
    std::vector<double> around;
    for (int i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const int half =
            std::max(kSmoothing, static_cast<int>(std::lround(0.5 * valueAt(distance, p[at]))));
        around.assign(move.begin() + std::max(0, i - half),
                      move.begin() + std::min(n, i + half + 1));
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        out[at] = p[at] + around[around.size() / 2] * across[at];
    }
    return out;
}

// The direction in which the midline leaves its first point, outwards, from the points up to
// `span` along it (one working pixel apart): the direction of the straight line that fits them
// best (least squares), or, where they bend away from it by a pixel or more, the tangent of the
// parabola that fits them best, so that a curved end is not carried on along the direction the
// curve had further in.
cv::Point2d leaving(const std::vector<cv::Point2d>& p, double span) {
    const int m = std::min(static_cast<int>(p.size()) - 1, std::max(2, static_cast<int>(span)));
    if (m < 2)
        return unit(p[0] - p[1]);
    const auto fit = [&](int terms) {
        cv::Mat a(m + 1, terms, CV_64F), xy(m + 1, 2, CV_64F);
        for (int j = 0; j <= m; ++j) {
            for (int t = 0; t < terms; ++t)
                a.at<double>(j, t) = std::pow(static_cast<double>(j), t);
            xy.at<double>(j, 0) = p[static_cast<std::size_t>(j)].x;
            xy.at<double>(j, 1) = p[static_cast<std::size_t>(j)].y;
        }
        cv::Mat c;
        cv::solve(a, xy, c, cv::DECOMP_SVD);
        return c;  // one row per power, columns x and y
    };
    const cv::Mat parabola = fit(3);
    const double bend = std::hypot(parabola.at<double>(2, 0), parabola.at<double>(2, 1)) * m * m;
    const cv::Mat c = bend >= 1 ? parabola : fit(2);
    return unit(-cv::Point2d(c.at<double>(1, 0), c.at<double>(1, 1)));
}

std::vector<QPointF> simplified(const std::vector<cv::Point2d>& points) {
    // A quarter pixel: far below what shows, and straight bodies come out as one segment.
    // Douglas and Peucker's simplification a stretch at a time on long midlines: whole, it costs
    // up to the square of the points of one wound as a spiral.
    constexpr std::size_t kStretch = 1024;
    std::vector<QPointF> result;
    std::vector<cv::Point2f> in, out;
    for (std::size_t from = 0; from + 1 < points.size() || from == 0; from += kStretch) {
        const std::size_t to = std::min(points.size(), from + kStretch + 1);
        in.clear();
        for (std::size_t i = from; i < to; ++i)
            in.emplace_back(static_cast<float>(points[i].x), static_cast<float>(points[i].y));
        cv::approxPolyDP(in, out, 0.25, false);
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (i + 1 == out.size() && to < points.size())
                break;  // the next stretch begins with it
            result.emplace_back(out[i].x, out[i].y);
        }
        if (to == points.size())
            break;
    }
    return result;
}

// How far beyond the end of the body without appendages the outline may lie, in full-size
// pixels, where the midline leaves that body from `from` along `direction`: into an appendage,
// not at all; into the background, a little, for the body's edge at full resolution. Negative
// where it leaves into an object the body was cut from (`whole` is the region before the cut).
constexpr double kIntoNeck = -1;
double endSlack(const BodyParts& parts, const cv::Mat& whole, const cv::Mat& piece,
                cv::Point2d from, cv::Point2d direction, double scale) {
    constexpr double step = 0.25;
    double t = 0;
    while (insideMask(parts.body, from + (t + step) * direction))
        t += step;
    const cv::Point2d out = from + (t + step) * direction;
    const long x = std::lround(out.x), y = std::lround(out.y);
    if (x >= 0 && y >= 0 && x < parts.rest.cols && y < parts.rest.rows) {
        const cv::Point at(static_cast<int>(x), static_cast<int>(y));
        if (parts.rest.at<int>(at) != 0)
            return 0;
        if (whole.at<uchar>(at) != 0 && piece.at<uchar>(at) == 0)
            return kIntoNeck;
    }
    return scale + 1.0;
}

// The appendage that carries the body on at the end where the midline leaves it from pixel
// `endAt` (the body's half width there `halfWidth`) along `direction`: of those leaving within
// reach of the end, the one that leaves nearest the direction, within kTailDegrees; its nodes from
// the body to its farthest tip.
std::vector<int> tailAt(const Skeleton& s, cv::Point endAt, double halfWidth,
                        cv::Point2d direction) {
    const double within =
        std::max(2 * halfWidth + 3, kTailNear * s.halfWidth[static_cast<std::size_t>(s.root)]);
    std::vector<int> best;
    double bestCos = std::cos(kTailDegrees * 3.14159265358979 / 180);
    for (const int root : s.appendageRoots) {
        const cv::Point r = s.graph.pixel(root);
        if (cv::norm(r - endAt) > within)
            continue;
        // The deepest node of the appendage, and the way to it.
        int deepest = root;
        std::vector<int> stack{root};
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            if (s.tree.distance[static_cast<std::size_t>(v)] >
                s.tree.distance[static_cast<std::size_t>(deepest)])
                deepest = v;
            s.forEachChild(v, [&](int w) { stack.push_back(w); });
        }
        std::vector<int> path;
        for (int v = deepest; v >= 0; v = s.tree.parent[static_cast<std::size_t>(v)]) {
            path.push_back(v);
            if (v == root)
                break;
        }
        std::reverse(path.begin(), path.end());
        if (path.size() < 3)
            continue;
        const cv::Point2d leavesAlong = unit(cv::Point2d(s.graph.pixel(path.back()) - r));
        const double c = leavesAlong.dot(direction);
        if (c > bestCos) {
            bestCos = c;
            best = std::move(path);
        }
    }
    return best;
}

}  // namespace

MidlineResult bodyMidline(const ObjectRegion& region, bool countTailAppendages) {
    MidlineResult result;
    const Working working = workingCopy(region);
    result.scale = working.scale;
    result.base = working.base;
    checkCancelled();

    // Objects that touch at narrow necks cut apart; the one that holds the seed measured.
    cv::Mat mask = working.mask;
    cv::Mat distance = distanceOf(mask);
    {
        const MaskPieces pieces = piecesAtNecks(mask, distance);
        if (pieces.count > 1) {
            const int chosen = pieceAt(pieces, working.toWorking(region.seed));
            if (chosen != 0) {
                for (int l = 1; l <= pieces.count; ++l) {
                    if (l != chosen && pieces.isObject(l))
                        result.notes |= MidlineResult::kSplit;
                }
                mask = pieces.labels == chosen;
                distance = distanceOf(mask);
                result.piece = mask;
            }
        }
    }
    checkCancelled();

    const Skeleton skeleton = analysedSkeleton(mask, distance, true);
    if (!skeleton.appendageRoots.empty())
        result.notes |= MidlineResult::kAppendages;
    if (branchesCross(skeleton)) {
        result.crossing = true;
        return result;
    }
    checkCancelled();
    const BodyParts parts = withoutAppendages(mask, distance, skeleton);
    const cv::Mat& body = parts.body;
    const Outline outline(region, working, body);
    const auto endOf = [&](cv::Point2d from, cv::Point2d direction) {
        const double slack = endSlack(parts, working.mask, mask, from, direction, working.scale);
        const double halfWidth = valueAt(distance, from);
        const double along =
            slack == kIntoNeck ? outline.neck(from, direction, halfWidth)
                               : outline.reach(from, direction, slack,
                                               result.piece.empty() || slack <= 0 ? 0 : halfWidth);
        return outline.toFull(from) + along * direction;
    };
    // A tail appendage's tip carried on to where its outline ends.
    const auto tipOf = [&](cv::Point2d from, cv::Point2d direction) {
        return outline.toFull(from) +
               outline.reach(from, direction, working.scale + 1.0) * direction;
    };

    // The midline runs along the skeleton of the body without its appendages: where legs leave
    // it, the skeleton of the whole object bends towards their roots.
    std::optional<Skeleton> bodyOnly;
    if (!skeleton.appendageRoots.empty()) {
        distance = distanceOf(body);
        bodyOnly.emplace(analysedSkeleton(body, distance, false));
        checkCancelled();
    }
    const Skeleton& along = bodyOnly ? *bodyOnly : skeleton;
    std::vector<char> leftOut(along.appendage);
    for (int v = 0; v < along.graph.size(); ++v) {
        if (!along.reached(v) || along.spur[static_cast<std::size_t>(v)])
            leftOut[static_cast<std::size_t>(v)] = 1;
    }
    const std::vector<int> pathNodes =
        along.root >= 0 ? longestPath(along.graph, along.root, &leftOut) : std::vector<int>();
    checkCancelled();

    // An end carried on along an appendage there (setae, a spine), or to the outline.
    const auto finish = [&](cv::Point endAt, cv::Point2d from, cv::Point2d direction,
                            std::vector<cv::Point2d>& out) {
        std::vector<int> tail;
        if (countTailAppendages)
            tail = tailAt(skeleton, endAt, valueAt(distance, endAt), direction);
        if (tail.empty()) {
            out.push_back(endOf(from, direction));
            return;
        }
        result.notes |= MidlineResult::kTailCounted;
        std::vector<cv::Point2d> t{from};
        for (const int v : tail)
            t.emplace_back(skeleton.graph.pixel(v));
        t = averaged(t);
        std::vector<cv::Point2d> back(t.rbegin(), t.rend());
        const cv::Point2d tipDirection = leaving(back, 4);
        out.push_back(tipOf(t.back(), tipDirection));
        for (auto it = t.rbegin(); it != t.rend(); ++it)
            out.push_back(working.toFull(*it));
    };
    std::vector<cv::Point2d> midline;
    if (pathNodes.size() >= 2) {
        std::vector<cv::Point2d> pathPoints;
        pathPoints.reserve(pathNodes.size());
        for (const int v : pathNodes)
            pathPoints.emplace_back(along.graph.pixel(v));
        const std::vector<cv::Point2d> p = evenlySpaced(averaged(pathPoints));
        const int n = static_cast<int>(p.size());
        const auto halfWidth = [&](int i) {
            return static_cast<double>(valueAt(distance, p[static_cast<std::size_t>(i)]));
        };
        // Points are one working pixel apart: index differences are lengths along the path.
        int first = 0;
        while (first < n - 1 && first < kEndTrim * halfWidth(first))
            ++first;
        int last = n - 1;
        while (last > 0 && n - 1 - last < kEndTrim * halfWidth(last))
            --last;
        if (last - first >= 2) {
            std::vector<cv::Point2d> kept(p.begin() + first, p.begin() + last + 1);
            for (int pass = 0; pass < 2; ++pass) {
                checkCancelled();
                kept = evenlySpaced(averaged(centred(kept, outline, distance)));
            }
            std::vector<cv::Point2d> reversed(kept.rbegin(), kept.rend());
            const cv::Point2d dirA =
                leaving(kept, kDirectionSpan * valueAt(distance, kept.front()));
            const cv::Point2d dirB =
                leaving(reversed, kDirectionSpan * valueAt(distance, kept.back()));
            std::vector<cv::Point2d> startEnd;
            finish(along.graph.pixel(pathNodes.front()), kept.front(), dirA, startEnd);
            midline.insert(midline.end(), startEnd.begin(), startEnd.end());
            for (const cv::Point2d& q : kept)
                midline.push_back(working.toFull(q));
            std::vector<cv::Point2d> endEnd;
            finish(along.graph.pixel(pathNodes.back()), kept.back(), dirB, endEnd);
            midline.insert(midline.end(), endEnd.rbegin(), endEnd.rend());
        }
    }
    if (midline.empty()) {
        // Too short for a skeleton to say anything: the body's main axis through its centre.
        const cv::Moments m = cv::moments(body, true);
        cv::Point2d centre(working.mask.cols / 2.0, working.mask.rows / 2.0);
        cv::Point2d axis(1, 0);
        if (m.m00 > 0) {
            centre = cv::Point2d(m.m10 / m.m00, m.m01 / m.m00);
            const double angle = 0.5 * std::atan2(2 * m.mu11, m.mu20 - m.mu02);
            axis = cv::Point2d(std::cos(angle), std::sin(angle));
        }
        std::vector<cv::Point2d> a, b;
        const auto endPixel = [&](cv::Point2d direction) {
            const cv::Point2d end = (endOf(centre, direction) - working.base) / working.scale;
            return cv::Point(static_cast<int>(std::lround(end.x)),
                             static_cast<int>(std::lround(end.y)));
        };
        finish(endPixel(-axis), centre, -axis, a);
        finish(endPixel(axis), centre, axis, b);
        midline.insert(midline.end(), a.begin(), a.end());
        midline.insert(midline.end(), b.rbegin(), b.rend());
    }
    result.points = simplified(midline);
    return result;
}
