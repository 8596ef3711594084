// RunMap.cpp - runs found once; lookups by bisection over the runs.
#include "RunMap.h"

#include <algorithm>

namespace vtxhost {

// Starts a new run at index 0 and wherever a value is not one more than the one before: values
// 3,4,5,9,10 give runs {0,3} and {3,9}. The comparison is done in 64 bits so that a value of
// INT32_MAX plus one cannot overflow.
RunMap::RunMap(const int32_t *values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (i == 0 || static_cast<int64_t>(values[i]) != static_cast<int64_t>(values[i - 1]) + 1)
            appendRun(i, values[i]);
    finish(count);
}

void RunMap::appendRun(std::size_t index, int32_t value) { runs_.push_back(Run{index, value}); }

void RunMap::finish(std::size_t size) {
    size_ = size;
    // Drops the runs that start at or past the size, so every run kept covers at least one index.
    while (!runs_.empty() && runs_.back().index >= size)
        runs_.pop_back();
    runs_.shrink_to_fit();
}

int32_t RunMap::at(std::size_t i) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                        [](std::size_t index, const Run &run) { return index < run.index; });
    // Takes the last run starting at or before i; this needs a run starting at index 0, as the
    // constructor always gives.
    const Run &run = *std::prev(after);
    return static_cast<int32_t>(run.value + static_cast<int64_t>(i - run.index));
}

int64_t RunMap::lastValue(std::size_t run) const {
    const std::size_t end = run + 1 < runs_.size() ? runs_[run + 1].index : size_;
    return runs_[run].value + static_cast<int64_t>(end - 1 - runs_[run].index);
}

std::size_t RunMap::firstAtLeast(int32_t v) const {
    // Values do not fall, so the runs whose last value is below v come first.
    std::size_t low = 0, high = runs_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (lastValue(middle) < v)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == runs_.size())
        return size_;
    const Run &run = runs_[low];
    // A v that falls in the gap before this run's first value gives the run's first index. For
    // runs {0,3},{3,9} of size 5 and v = 7, run 0 ends at 5 < 7 and run 1 ends at 10, so the
    // result is index 3.
    return run.value >= v ? run.index : run.index + static_cast<std::size_t>(v - run.value);
}

} // namespace vtxhost
