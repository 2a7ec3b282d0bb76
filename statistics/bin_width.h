#pragma once
// The width of the histogram's bins: steps of 1, 2 and 5 times a power of ten, the automatic
// choice by the Freedman-Diaconis rule, and a width the user typed.
//
// The automatic width for n values:
// - none for no values (the histogram is empty);
// - 1 (one millimetre or one pixel) when all values are equal, a single value included;
// - otherwise 2 IQR / cbrt(n), where IQR is the interquartile range (quartiles interpolated
//   linearly between the sorted values); when the IQR is 0 although the values differ (the middle
//   half of them equal), the range divided by Sturges' number of bins, ceil(log2 n) + 1;
// rounded to the nearest 1-2-5 step.

#include <QString>
#include <optional>
#include <span>

#include "statistics/sorted_groups.h"

// The steps are 1, 2 and 5 times the powers of ten from 1e-307 to 1e308, the range of powers of ten
// a double holds as normal numbers; below the least of them a width counts as 1e-307, from the
// largest on the next step is infinite.
//
// The 1-2-5 step nearest to `width` on a logarithmic scale: of 1, 2, 5 and 10 times the power of
// ten at or below it, the one whose ratio to it is closest to 1. The borders lie at sqrt(2),
// sqrt(10) and sqrt(50) times that power; no two-decimal width falls on one.
double nearestStep125(double width);
// The smallest 1-2-5 step larger than `width`.
double nextStep125(double width);

// The p-quantile (0 <= p <= 1) of `sorted` (ascending, not empty): the value at position
// (n - 1) p, interpolated linearly between the two values around it.
double quantile(std::span<const double> sorted, double p);

// The automatic bin width of `sorted` (ascending), as described above.
std::optional<double> automaticBinWidth(std::span<const double> sorted);
// The same of all the values of `groups`, read as one ascending sequence.
std::optional<double> automaticBinWidth(SortedGroups groups);

// The width typed into the bin width field: a positive finite number, with `decimalSeparator` or a
// full stop between its integer and fraction digits, blanks around it allowed. nullopt for anything
// else, an empty text included.
std::optional<double> parseBinWidth(const QString& text, const QString& decimalSeparator);
