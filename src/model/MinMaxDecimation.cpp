/*
 * Walks the points inside [from, to) once, grouping consecutive points that fall in the same pixel
 * column. For each group it keeps the first, lowest, highest and last index, sorted and without
 * repeats, and appends them in order.
 */
#include "model/MinMaxDecimation.h"

#include <algorithm>

namespace velkor {

std::vector<std::size_t> MinMaxDecimate(std::span<const std::int64_t> times, std::span<const double> values,
                                        std::int64_t from, std::int64_t to, int columns) {
    std::vector<std::size_t> kept;
    if (columns <= 0 || to <= from || times.size() != values.size())
        return kept;
    // Binary search on the ascending times: points before from and from to on are skipped.
    const auto begin = std::lower_bound(times.begin(), times.end(), from) - times.begin();
    const auto end = std::lower_bound(times.begin(), times.end(), to) - times.begin();
    std::size_t i = static_cast<std::size_t>(begin);
    while (i < static_cast<std::size_t>(end)) {
        const int column = MinMaxColumn(times[i], from, to, columns);
        std::size_t first = i, low = i, high = i, last = i;
        // A run ends at the first point of another column; this relies on the column never
        // decreasing with time.
        for (++i; i < static_cast<std::size_t>(end) && MinMaxColumn(times[i], from, to, columns) == column;
             ++i) {
            if (values[i] < values[low])
                low = i;
            if (values[i] > values[high])
                high = i;
            last = i;
        }
        std::size_t columnPoints[] = {first, low, high, last};
        // Example: values 5, 1, 9 at indices 10 to 12 give {10, 11, 12, 12}, kept as 10, 11, 12.
        std::sort(std::begin(columnPoints), std::end(columnPoints));
        const auto uniqueEnd = std::unique(std::begin(columnPoints), std::end(columnPoints));
        kept.insert(kept.end(), std::begin(columnPoints), uniqueEnd);
    }
    return kept;
}

} // namespace velkor
