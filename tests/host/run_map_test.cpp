// The build's maps kept as runs: every index gives back the value it was made from, and the search
// for the first index at a value finds it inside runs, between them and past the end.
#include "RunMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using vtxhost::RunMap;

struct MapCase {
    const char *what;
    std::vector<int32_t> values;
    std::size_t runs;
};

TEST(RunMap, GivesBackEveryValueAndFindsTheFirstIndexAtAValue) {
    const MapCase cases[] = {
        {"empty", {}, 0},
        {"one value", {7}, 1},
        {"one run", {0, 1, 2, 3, 4}, 1},
        {"gaps (dropped source bytes)", {0, 1, 5, 6, 7, 20, 40, 41}, 4},
        {"a value repeated", {3, 3, 4, 9, 9}, 4},
        {"negative and large", {-5, -4, 1000000, 1000001, 2147483646, 2147483647}, 3},
    };
    for (const MapCase &c : cases) {
        const RunMap map(c.values.data(), c.values.size());
        ASSERT_EQ(map.size(), c.values.size()) << c.what;
        EXPECT_EQ(map.runCount(), c.runs) << c.what;
        // The same map made from its runs, with one run past the end that is left out.
        RunMap fromRuns;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            if (i == 0 || int64_t{c.values[i]} != int64_t{c.values[i - 1]} + 1)
                fromRuns.appendRun(i, c.values[i]);
        fromRuns.appendRun(c.values.size(), 99);
        fromRuns.finish(c.values.size());
        ASSERT_EQ(fromRuns.size(), c.values.size()) << c.what;
        EXPECT_EQ(fromRuns.runCount(), c.runs) << c.what;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(fromRuns.at(i), c.values[i]) << c.what << " at " << i;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(map.at(i), c.values[i]) << c.what << " at " << i;
        // Every value from below the first to above the last, against a search of the plain list.
        const int32_t low = c.values.empty() ? 0 : c.values.front() - 2;
        const int32_t high = c.values.empty() ? 2 : static_cast<int32_t>(std::min<int64_t>(int64_t{c.values.back()} + 2, INT32_MAX));
        for (int64_t v = low; v <= high; v += v < low + 50 || v > high - 50 ? 1 : 99991) {
            const auto expected = std::lower_bound(c.values.begin(), c.values.end(), static_cast<int32_t>(v));
            EXPECT_EQ(map.firstAtLeast(static_cast<int32_t>(v)), static_cast<std::size_t>(expected - c.values.begin()))
                << c.what << " value " << v;
        }
    }
}

} // namespace
