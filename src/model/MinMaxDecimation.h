#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velkor {

// Which points of a time series a chart `columns` pixel columns wide must draw so that it
// looks exactly like the whole series: per column the first, the lowest, the highest and
// the last point (each once, in time order). Times are ascending; [from, to) is spread over
// the columns; points outside it are left out. The answer is indices into the series.
std::vector<std::size_t> MinMaxDecimate(std::span<const std::int64_t> times, std::span<const double> values,
                                        std::int64_t from, std::int64_t to, int columns);

} // namespace velkor
