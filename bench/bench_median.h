// bench_median.h - the figure the IDE's benchmark rows report: the median of their runs.
#pragma once

#include <algorithm>
#include <vector>

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
