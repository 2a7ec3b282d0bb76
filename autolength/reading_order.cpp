#include "autolength/reading_order.h"

#include <algorithm>
#include <numeric>

std::vector<int> readingOrder(const std::vector<QRect>& boxes, std::vector<int>* rows) {
    // Twice the middles, in whole pixels.
    const auto middleY = [&](int i) { return boxes[i].top() + boxes[i].bottom(); };
    const auto middleX = [&](int i) { return boxes[i].left() + boxes[i].right(); };
    std::vector<int> byMiddle(boxes.size());
    std::iota(byMiddle.begin(), byMiddle.end(), 0);
    std::stable_sort(byMiddle.begin(), byMiddle.end(),
                     [&](int a, int b) { return middleY(a) < middleY(b); });

    // Going down by the middles, a box joins the row when its middle lies above the bottom of
    // every box of the row, and its top above the middle of each (the first's is the highest).
    std::vector<std::vector<int>> sheet;
    int lowestBottom = 0, firstMiddle = 0;
    for (int i : byMiddle) {
        const bool joins =
            !sheet.empty() && middleY(i) <= lowestBottom && 2 * boxes[i].top() <= firstMiddle;
        if (joins) {
            sheet.back().push_back(i);
            lowestBottom = std::min(lowestBottom, 2 * boxes[i].bottom());
        } else {
            sheet.push_back({i});
            lowestBottom = 2 * boxes[i].bottom();
            firstMiddle = middleY(i);
        }
    }
    std::vector<int> order;
    order.reserve(boxes.size());
    if (rows)
        rows->assign(boxes.size(), 0);
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        std::vector<int>& row = sheet[r];
        std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
            return middleX(a) != middleX(b) ? middleX(a) < middleX(b) : middleY(a) < middleY(b);
        });
        for (int i : row) {
            order.push_back(i);
            if (rows)
                (*rows)[static_cast<std::size_t>(i)] = static_cast<int>(r);
        }
    }
    return order;
}
