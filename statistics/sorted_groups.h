#pragma once
// Values held as several ascending groups (one per replicate), read as the one ascending sequence
// of all of them without merging them: the statistics over all records need a few of its values
// (the middle ones, the quartiles), not the sequence itself.

#include <cstddef>
#include <span>

// Groups each ascending in the order of value_order.h.
using SortedGroups = std::span<const std::span<const double>>;

// How many values the groups hold together.
std::size_t valueCount(SortedGroups groups);

// The value at position k (from 0) of all the groups' values in ascending order; k below
// valueCount(groups).
double nthValue(SortedGroups groups, std::size_t k);

// The p-quantile (0 <= p <= 1) of all the groups' values (not none): the value at position
// (n - 1) p, interpolated linearly between the two values around it.
double quantile(SortedGroups groups, double p);
