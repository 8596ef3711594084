// RunMap.h - a map from indexes 0..n-1 to rising values, kept as the runs in which index and value
// rise by one together.
//
// A build maps every built byte to its source offset and every built line to its source line.
// Where the build copies the source, neighbours map to neighbours, so each copied stretch is one
// run: a script's map takes a few runs instead of four bytes for every byte and line of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtxhost {

class RunMap {
public:
    RunMap() = default;
    // `values` must not fall (each at least the one before).
    RunMap(const int32_t *values, std::size_t count);

    // Built from the runs themselves: each run's first index and value, indexes rising, then the
    // size. A run that starts at or past the size is left out.
    void appendRun(std::size_t index, int32_t value);
    void finish(std::size_t size);

    std::size_t size() const { return size_; }
    // The value at index i, i < size().
    int32_t at(std::size_t i) const;
    // The first index whose value is at least v; size() when there is none.
    std::size_t firstAtLeast(int32_t v) const;
    std::size_t runCount() const { return runs_.size(); }

private:
    struct Run {
        std::size_t index;   // the run's first index
        int64_t value;       // its value
    };
    int64_t lastValue(std::size_t run) const;   // the value at the run's last index

    std::vector<Run> runs_;
    std::size_t size_ = 0;
};

} // namespace vtxhost
