// MinMaxDecimate on series with spikes: every column keeps its first, lowest, highest and
// last point (of equal values the earlier) and nothing else, and points outside [from, to)
// are left out.
#include "model/MinMaxDecimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace velkor {
namespace {

struct DecimationCase {
    std::string title;
    // The times and values run in parallel, one value per time, and in every case the times never
    // decrease.
    std::vector<std::int64_t> times;
    std::vector<double> values;
    std::int64_t from;
    std::int64_t to;
    int columns;
    // The indices into times and values that MinMaxDecimate is expected to return, in ascending
    // order and each at most once.
    std::vector<std::size_t> kept;
};

// Gives count consecutive seconds starting at first, so Seconds(0, 20) is 0 through 19; a count of
// zero or less gives an empty series.
std::vector<std::int64_t> Seconds(std::int64_t first, std::int64_t count) {
    std::vector<std::int64_t> times;
    for (std::int64_t t = first; t < first + count; ++t)
        times.push_back(t);
    return times;
}

// Each spike overwrites the value at its index, and that index must be below count because
// operator[] does no bounds check.
std::vector<double> Flat(std::size_t count, double value,
                         std::vector<std::pair<std::size_t, double>> spikes) {
    std::vector<double> values(count, value);
    for (const auto& [index, spike] : spikes)
        values[index] = spike;
    return values;
}

// From 0 to 100 over 10 columns unless said otherwise: a column is ten seconds.
// clang-format off
const DecimationCase kCases[] = {
    // title                       times               values                          from to  cols kept
    {"empty",                      {},                 {},                               0, 100, 10, {}},
    {"one_point",                  {42},               {7},                              0, 100, 10, {0}},
    {"one_point_outside",          {100},              {7},                              0, 100, 10, {}},
    {"spike_up",                   Seconds(0, 20),     Flat(20, 5, {{13, 50}}),          0, 100, 10, {0, 9, 10, 13, 19}},
    {"spike_down",                 Seconds(0, 20),     Flat(20, 5, {{13, -50}}),         0, 100, 10, {0, 9, 10, 13, 19}},
    {"spikes_both_ways",           Seconds(0, 10),     Flat(10, 5, {{2, 9}, {7, 1}}),    0, 100, 10, {0, 2, 7, 9}},
    {"spikes_at_column_edges",     Seconds(0, 20),     Flat(20, 5, {{9, 9}, {10, 1}}),   0, 100, 10, {0, 9, 10, 11, 19}},
    {"equal_values",               Seconds(0, 30),     Flat(30, 3, {}),                  0, 100, 10, {0, 9, 10, 19, 20, 29}},
    {"equal_extremes_keep_earlier",Seconds(0, 10),     {5, 2, 5, 2, 5, 8, 5, 8, 5, 5},   0, 100, 10, {0, 1, 5, 9}},
    {"points_outside_the_range",   {5, 9, 10, 15, 19, 20, 25}, {9, 9, 1, 2, 3, 9, 9},   10, 20, 10, {2, 3, 4}},
    {"uneven_spacing",             {0, 1, 2, 3, 4, 5, 55, 56, 99}, {1, 3, 2, 0, 2, 2, 4, 4, 0},
                                                                                         0, 100, 10, {0, 1, 3, 5, 6, 7, 8}},
    {"several_points_at_one_time", {10, 10, 10, 10, 10}, {3, 1, 4, 1, 3},                0, 100, 10, {0, 1, 2, 4}},
    {"one_column",                 Seconds(0, 100),    Flat(100, 0, {{40, -1}, {60, 1}}), 0, 100, 1, {0, 40, 60, 99}},
    {"uneven_columns",             Seconds(0, 7),      {0, 5, 1, 2, 2, 9, 3},            0, 7, 3, {0, 1, 2, 3, 4, 5, 6}},
};
// clang-format on

class MinMaxDecimation : public testing::TestWithParam<DecimationCase> {};

TEST_P(MinMaxDecimation, KeepsEachColumnsFirstLowestHighestAndLast) {
    const DecimationCase& c = GetParam();
    // For spike_up, column 0 holds seconds 0 to 9, all equal to 5, so its lowest and highest are
    // the earlier point 0 and it keeps {0, 9}. Column 1 keeps its first point 10, its highest
    // point 13 and its last point 19.
    EXPECT_EQ(MinMaxDecimate(c.times, c.values, c.from, c.to, c.columns), c.kept);
}

// Each test is named after its title, so titles must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Series, MinMaxDecimation, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DecimationCase>& info) { return info.param.title; });

// A long noisy series with spikes, unevenly spaced: each column of the answer is its first,
// last, lowest and highest point and nothing else, and each column's extremes are the
// series' own.
TEST(MinMaxDecimationProperty, ColumnsKeepTheirExtremesAndNothingElse) {
    // A fixed seed makes the same series on every run.
    std::mt19937 random(24);
    std::vector<std::int64_t> times;
    std::vector<double> values;
    std::int64_t t = -50;
    for (int i = 0; i < 20000; ++i) {
        // A step of zero repeats a time, and since the times never decrease, lower_bound below can
        // still search them.
        t += static_cast<std::int64_t>(random() % 7); // several points at one time too
        times.push_back(t);
        // About one point in a hundred is a spike of plus or minus 1000; every other point is one
        // of 0 to 9.
        values.push_back(random() % 100 == 0 ? (random() % 2 ? 1000.0 : -1000.0)
                                             : static_cast<double>(random() % 10));
    }
    // The times start at -50, so from = 0 leaves points out at the front, and to leaves out the
    // last hundred seconds or so.
    const std::int64_t from = 0, to = times.back() - 100;
    const int columns = 333;
    const std::vector<std::size_t> kept = MinMaxDecimate(times, values, from, to, columns);
    ASSERT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    // Together with the sort check, this makes kept strictly ascending.
    ASSERT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end()) << "each point once";

    // next walks through kept in step with the columns, checking each column's indices in order.
    std::size_t next = 0;
    std::size_t i =
        static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), from) - times.begin());
    // Each pass takes one column as a contiguous run of points, which relies on MinMaxColumn never
    // decreasing as time grows.
    while (i < times.size() && times[i] < to) {
        const int column = MinMaxColumn(times[i], from, to, columns);
        std::size_t end = i;
        while (end < times.size() && times[end] < to && MinMaxColumn(times[end], from, to, columns) == column)
            ++end;
        // min_element and max_element return the first of equal values, which matches the rule
        // that the earlier point is kept.
        const auto lowest = std::min_element(values.begin() + static_cast<std::ptrdiff_t>(i),
                                             values.begin() + static_cast<std::ptrdiff_t>(end)) -
                            values.begin();
        const auto highest = std::max_element(values.begin() + static_cast<std::ptrdiff_t>(i),
                                              values.begin() + static_cast<std::ptrdiff_t>(end)) -
                             values.begin();
        std::vector<std::size_t> expected{i, static_cast<std::size_t>(lowest),
                                          static_cast<std::size_t>(highest), end - 1};
        // Sorting and removing duplicates merges roles that fall on one point: a column with a
        // single point gives four copies of i and keeps just one.
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        for (const std::size_t index : expected) {
            ASSERT_LT(next, kept.size());
            EXPECT_EQ(kept[next++], index) << "column " << column;
        }
        // Columns that hold no points produce nothing, so the loop moves straight to the next
        // point's column.
        i = end;
    }
    // Any index left over in kept would be a point outside [from, to) or one more than a column's
    // four.
    EXPECT_EQ(next, kept.size()) << "nothing outside the range";
}

} // namespace
} // namespace velkor
