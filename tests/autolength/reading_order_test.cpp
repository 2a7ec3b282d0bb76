#include <gtest/gtest.h>

#include <QRect>
#include <string>
#include <vector>

#include "autolength/reading_order.h"
#include "tests/support/printers.h"

namespace {

struct OrderCase {
    const char* name;
    std::vector<QRect> boxes;
    std::vector<int> order;  // indices into boxes
    std::vector<int> rows;   // by index
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ReadingOrder, RowsFromTheTopEachFromTheLeft) {
    std::vector<int> rows;
    EXPECT_EQ(readingOrder(GetParam().boxes, &rows), GetParam().order);
    EXPECT_EQ(rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, ReadingOrder,
    ::testing::Values(
        OrderCase{"Nothing", {}, {}, {}},
        // Three rows of three, given in no order.
        OrderCase{"AGridGivenShuffled",
                  {QRect(200, 400, 50, 50), QRect(0, 0, 50, 50), QRect(100, 200, 50, 50),
                   QRect(0, 400, 50, 50), QRect(200, 0, 50, 50), QRect(0, 200, 50, 50),
                   QRect(100, 400, 50, 50), QRect(100, 0, 50, 50), QRect(200, 200, 50, 50)},
                  {1, 7, 4, 5, 2, 8, 3, 6, 0},
                  {2, 0, 1, 2, 0, 1, 2, 0, 1}},
        // Animals of different sizes out of line, but each one's middle within the others'
        // heights: one row, read from the left, though the right one lies highest.
        OrderCase{"ARowOutOfLine",
                  {QRect(0, 20, 40, 60), QRect(100, 30, 30, 25), QRect(200, 0, 50, 70)},
                  {0, 1, 2},
                  {0, 0, 0}},
        // A tall fibre beside two rows belongs to neither: its middle lies between them.
        OrderCase{"ATallObjectJoinsNoRows",
                  {QRect(0, 0, 40, 40), QRect(100, 100, 40, 40), QRect(60, 0, 10, 140),
                   QRect(200, 0, 40, 40), QRect(200, 100, 40, 40)},
                  {0, 3, 2, 1, 4},
                  {0, 2, 1, 0, 2}},
        // Each a little lower than the one before: no chain of overlaps makes them one row.
        OrderCase{"AStaircase",
                  {QRect(0, 0, 30, 30), QRect(40, 12, 30, 30), QRect(80, 24, 30, 30),
                   QRect(120, 36, 30, 30)},
                  {0, 1, 2, 3},
                  {0, 0, 1, 1}},
        // Of two boxes at the same height the left one first, whatever their input order.
        OrderCase{"SideBySide", {QRect(300, 10, 20, 20), QRect(10, 10, 20, 20)}, {1, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
