#pragma once
// Summary statistics of one group of sizes: how many, their mean, sample standard deviation,
// median, smallest and largest.

#include <QString>
#include <optional>
#include <ostream>
#include <span>

#include "statistics/sorted_groups.h"

struct Summary {
    QString replicate;  // the group's label ("All" for every record)
    int n = 0;          // number of values
    double mean = 0;
    std::optional<double> sd;  // sample standard deviation (divisor n - 1); none for one value
    double median = 0;         // of an even number of values, the mean of the two middle ones
    double min = 0;
    double max = 0;

    friend bool operator==(const Summary&, const Summary&) = default;
};

std::ostream& operator<<(std::ostream& os, const Summary& s);

// The same figures bit for bit (-0 apart from +0, a NaN the same as itself), where == takes -0
// for +0: a row that keeps its figures by == may still have changed.
bool sameFigures(const Summary& a, const Summary& b);

// The statistics of `sorted`, which holds at least one value, in ascending order. Sums are taken
// in extended precision, of the differences from the middle value for the mean and of the squared
// deviations from the mean in a second pass, so that equal values have exactly their value as mean
// and an SD of 0.
Summary summarize(const QString& replicate, std::span<const double> sorted);
// The same over all the values of `groups` (at least one), read as one ascending sequence.
Summary summarize(const QString& replicate, SortedGroups groups);
