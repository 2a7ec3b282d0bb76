#include "autolength/thinning.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Neighbours in the order P2 .. P9 of the algorithm: north, then clockwise.
constexpr std::array<int, 8> kDy{-1, -1, 0, 1, 1, 1, 0, -1};
constexpr std::array<int, 8> kDx{0, 1, 1, 1, 0, -1, -1, -1};

// For each of the 256 neighbourhoods (bit i set when neighbour P(i + 2) is on the shape),
// whether the pixel goes in the first and in the second step.
struct Tables {
    std::array<bool, 256> step[2];
};

Tables makeTables() {
    Tables t{};
    for (int n = 0; n < 256; ++n) {
        const auto p = [n](int i) { return (n >> (i - 2)) & 1; };  // p(2) .. p(9)
        const int p2 = p(2), p3 = p(3), p4 = p(4), p5 = p(5), p6 = p(6), p7 = p(7), p8 = p(8),
                  p9 = p(9);
        const auto off = [](int v) { return 1 - v; };
        const int c = (off(p2) & (p3 | p4)) + (off(p4) & (p5 | p6)) + (off(p6) & (p7 | p8)) +
                      (off(p8) & (p9 | p2));
        const int n1 = (p9 | p2) + (p3 | p4) + (p5 | p6) + (p7 | p8);
        const int n2 = (p2 | p3) + (p4 | p5) + (p6 | p7) + (p8 | p9);
        const int count = n1 < n2 ? n1 : n2;
        const bool removable = c == 1 && count >= 2 && count <= 3;
        t.step[0][static_cast<std::size_t>(n)] = removable && ((p6 | p7 | off(p9)) & p8) == 0;
        t.step[1][static_cast<std::size_t>(n)] = removable && ((p2 | p3 | off(p5)) & p4) == 0;
    }
    return t;
}

}  // namespace

void thinToSkeleton(cv::Mat& mask) {
    CV_Assert(mask.type() == CV_8U && mask.isContinuous());
    static const Tables tables = makeTables();
    const int cols = mask.cols;
    uchar* data = mask.data;
    std::array<std::ptrdiff_t, 8> offset{};
    for (std::size_t i = 0; i < 8; ++i)
        offset[i] = static_cast<std::ptrdiff_t>(kDy[i]) * cols + kDx[i];
    const auto neighbourhood = [&](std::ptrdiff_t at) {
        int n = 0;
        for (std::size_t i = 0; i < 8; ++i)
            n |= (data[at + offset[i]] != 0 ? 1 : 0) << i;
        return n;
    };

    // The border: shape pixels with a neighbour off the shape. Only they can go, and a pixel
    // that is once on the border stays there until it goes.
    std::vector<std::ptrdiff_t> border;
    std::vector<uchar> listed(mask.total(), 0);
    for (int y = 1; y + 1 < mask.rows; ++y) {
        for (int x = 1; x + 1 < cols; ++x) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * cols + x;
            if (data[at] == 0)
                continue;
            data[at] = 255;
            if (neighbourhood(at) != 255) {
                border.push_back(at);
                listed[static_cast<std::size_t>(at)] = 1;
            }
        }
    }

    std::vector<std::ptrdiff_t> going;
    for (bool changed = true; changed;) {
        changed = false;
        for (int step = 0; step < 2; ++step) {
            // Both steps decide on the picture as it was before them, then take the pixels away.
            going.clear();
            for (const std::ptrdiff_t at : border) {
                if (tables.step[step][static_cast<std::size_t>(neighbourhood(at))])
                    going.push_back(at);
            }
            if (going.empty())
                continue;
            changed = true;
            for (const std::ptrdiff_t at : going)
                data[at] = 0;
            std::vector<std::ptrdiff_t> next;
            next.reserve(border.size() + going.size());
            for (const std::ptrdiff_t at : border) {
                if (data[at] != 0)
                    next.push_back(at);
            }
            for (const std::ptrdiff_t at : going) {
                for (std::size_t i = 0; i < 8; ++i) {
                    const std::ptrdiff_t n = at + offset[i];
                    if (data[n] != 0 && !listed[static_cast<std::size_t>(n)]) {
                        listed[static_cast<std::size_t>(n)] = 1;
                        next.push_back(n);
                    }
                }
            }
            border.swap(next);
        }
    }
}
