#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velkor {

// The pixel column of a time in a chart of [from, to) spread over `columns` columns (to > from).
// Never decreases as the time grows, so a run of points whose first and last share a column
// lies wholly in it. Whatever decimates for a chart uses this one rounding.
inline int MinMaxColumn(std::int64_t time, std::int64_t from, std::int64_t to, int columns) {
    return static_cast<int>(static_cast<double>(time - from) / static_cast<double>(to - from) * columns);
}

// Which points of a time series a chart `columns` pixel columns wide must draw so that it
// looks exactly like the whole series: per column the first, the lowest, the highest and
// the last point (each once, in time order). Times are ascending; [from, to) is spread over
// the columns; points outside it are left out. The answer is indices into the series.
std::vector<std::size_t> MinMaxDecimate(std::span<const std::int64_t> times, std::span<const double> values,
                                        std::int64_t from, std::int64_t to, int columns);

} // namespace velkor
