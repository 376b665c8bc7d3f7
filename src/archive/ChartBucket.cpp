#include "archive/ChartBucket.h"

namespace velkor {

bool ChartBucket::Append(ChartMark mark, std::span<const double> values) {
    if (beacons == 0) {
        first = last = mark;
        lows.assign(values.size(), {});
        highs.assign(values.size(), {});
        for (std::size_t c = 0; c < values.size(); ++c)
            lows[c] = highs[c] = {values[c], mark.id};
        beacons = 1;
        return true;
    }
    if (!(last < mark) || values.size() != lows.size())
        return false;
    for (std::size_t c = 0; c < values.size(); ++c) {
        // Strict comparisons: of equal values the earlier beacon stays, as in MinMaxDecimate.
        if (values[c] < lows[c].value)
            lows[c] = {values[c], mark.id};
        if (values[c] > highs[c].value)
            highs[c] = {values[c], mark.id};
    }
    last = mark;
    ++beacons;
    return true;
}

} // namespace velkor
