#pragma once
// The middle value of a few measurements, robust against the odd one far off (the upper middle of
// an even count; 0 for none).

#include <algorithm>
#include <vector>

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
