/*
 * Keeps a bucket's summary up to date beacon by beacon, and joins two summaries of the same minute
 * and kind as if their beacons had come in one run. Append only extends a bucket forward in chart
 * order. Merge takes another bucket in either order and settles ties of equal values by the
 * beacons' places. That needs beacon times, which NeededTimes lists and the caller looks up before
 * calling Merge.
 */
#include "archive/ChartBucket.h"

#include <cmath>

namespace velkor {

bool ChartBucket::Append(ChartMark mark, std::span<const double> values) {
    // The first beacon fixes the channel count and is both the lowest and the highest value of
    // every channel.
    if (beacons == 0) {
        first = last = mark;
        lows.assign(values.size(), {});
        highs.assign(values.size(), {});
        for (std::size_t c = 0; c < values.size(); ++c)
            lows[c] = highs[c] = {values[c], mark.id};
        beacons = 1;
        return true;
    }
    // An equal mark is refused too, so appending the same beacon twice changes nothing.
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

namespace {

// A beacon's time, when the bucket's own first or last beacon is not it: from times.
std::int64_t TimeOf(std::int64_t id, const ChartBucket& bucket,
                    const std::map<std::int64_t, std::int64_t>& times) {
    // The first and last marks carry their own times. Any other id must be in times, or at throws
    // std::out_of_range.
    if (id == bucket.first.id)
        return bucket.first.time;
    if (id == bucket.last.id)
        return bucket.last.time;
    return times.at(id);
}

bool KnownInBucket(std::int64_t id, const ChartBucket& bucket) {
    return id == bucket.first.id || id == bucket.last.id;
}

} // namespace

std::vector<std::int64_t> ChartBucket::NeededTimes(const ChartBucket& other) const {
    std::vector<std::int64_t> ids;
    // Only equal values need times, since otherwise the value alone decides. An id that its own
    // bucket knows as first or last is left out, and the same id may be listed more than once.
    const auto tie = [&](const ChartExtreme& mine, const ChartExtreme& theirs) {
        if (mine.value != theirs.value)
            return;
        if (!KnownInBucket(mine.id, *this))
            ids.push_back(mine.id);
        if (!KnownInBucket(theirs.id, other))
            ids.push_back(theirs.id);
    };
    for (std::size_t c = 0; c < lows.size() && c < other.lows.size(); ++c) {
        tie(lows[c], other.lows[c]);
        tie(highs[c], other.highs[c]);
    }
    return ids;
}

bool ChartBucket::Merge(const ChartBucket& other, const std::map<std::int64_t, std::int64_t>& times) {
    if (other.beacons == 0)
        return true;
    if (beacons == 0) {
        *this = other;
        return true;
    }
    if (other.lows.size() != lows.size())
        return false;
    for (std::size_t c = 0; c < lows.size(); ++c) {
        // With a NaN, both < and == are false, so neither branch below could choose, and the
        // result would depend on which bucket was merged into which.
        if (std::isnan(lows[c].value) || std::isnan(highs[c].value) || std::isnan(other.lows[c].value) ||
            std::isnan(other.highs[c].value))
            return false;
    }
    // Whether other's extreme comes before this one's in chart order.
    const auto earlier = [&](const ChartExtreme& theirs, const ChartExtreme& mine) {
        return ChartMark{theirs.id, TimeOf(theirs.id, other, times)} <
               ChartMark{mine.id, TimeOf(mine.id, *this, times)};
    };
    // Example: this low is 3.0 at id 7, time 100, and other's low is 3.0 at id 4, time 90. The
    // values tie and other's mark comes first, so id 4 becomes the low.
    for (std::size_t c = 0; c < lows.size(); ++c) {
        const ChartExtreme& low = other.lows[c];
        if (low.value < lows[c].value || (low.value == lows[c].value && earlier(low, lows[c])))
            lows[c] = low;
        const ChartExtreme& high = other.highs[c];
        if (high.value > highs[c].value || (high.value == highs[c].value && earlier(high, highs[c])))
            highs[c] = high;
    }
    if (other.first < first)
        first = other.first;
    if (last < other.last)
        last = other.last;
    beacons += other.beacons;
    return true;
}

} // namespace velkor
