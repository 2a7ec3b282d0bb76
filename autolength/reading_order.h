#pragma once
// The order in which one reads the objects of a sheet: rows from the top, each row from the left.

#include <QRect>
#include <vector>

// Indices into `boxes` in reading order; `rows`, when given, gets each box's row (0 at the top),
// by index. Boxes lie in one row when the middle of each one's height lies within every other's
// height: a row of animals of different sizes and slightly out of line, without a tall object
// joining the rows it spans.
std::vector<int> readingOrder(const std::vector<QRect>& boxes, std::vector<int>* rows = nullptr);
