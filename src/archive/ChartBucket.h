#pragma once

#include "model/ChannelCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace velkor {

// A beacon's place in the order charts draw them: by time, then by id (the order of storing).
struct ChartMark {
    std::int64_t id = 0;
    std::int64_t time = 0;

    bool operator<(const ChartMark& other) const {
        return time != other.time ? time < other.time : id < other.id;
    }
};

// A channel's lowest or highest value in a bucket, and the first beacon holding it.
struct ChartExtreme {
    double value = 0;
    std::int64_t id = 0;
};

// What a chart needs of the beacons of one kind in one minute of UTC time, kept beside the
// beacons so that a chart of months reads a few thousand of these instead of a million beacons:
// how many, the first and the last in chart order, and per channel of the kind its lowest and
// highest value with the first beacon holding each. That is exactly what MinMaxDecimate keeps
// of the bucket's beacons when they all fall into one pixel column, so buckets that lie inside
// a column stand in for their beacons without changing the chart.
struct ChartBucket {
    static constexpr std::int64_t kSeconds = 60;

    // The bucket a time falls into (times before 1970 too).
    static std::int64_t Number(std::int64_t time) {
        return time >= 0 ? time / kSeconds : -((-time + kSeconds - 1) / kSeconds);
    }
    static std::int64_t Start(std::int64_t number) { return number * kSeconds; }

    // The channels of a kind as the buckets hold them: numbers first .. first + count - 1.
    static int FirstChannel(RecordKind kind) { return kind == RecordKind::Kind0 ? 0 : kFirstKind1Channel; }
    static int ChannelCount(RecordKind kind) {
        return kind == RecordKind::Kind0 ? kFirstKind1Channel : kChannelCount - kFirstKind1Channel;
    }

    // Adds a beacon that comes after every one held (values: the kind's channels in order).
    // False, changing nothing, for one that does not: the bucket must then be summed up again
    // from its beacons, since an extreme's tie goes to the earlier beacon.
    bool Append(ChartMark mark, std::span<const double> values);

    // The beacons of other, a bucket of the same minute and kind holding none of these, in
    // whatever order the two sets came: the bucket that appending all of them in chart order
    // gives. An extreme's tie goes to the earlier beacon, so the times of the two extremes of
    // an equal value are needed: those of the ids NeededTimes names, in times (a bucket's
    // first and last beacons give their own). False, changing nothing, when a channel's
    // extreme or other's is NaN: its place then depends on the order the beacons came in.
    bool Merge(const ChartBucket& other, const std::map<std::int64_t, std::int64_t>& times);
    // The ids of extremes, of either bucket, whose times Merge needs in its times.
    std::vector<std::int64_t> NeededTimes(const ChartBucket& other) const;

    std::int64_t beacons = 0;
    ChartMark first;
    ChartMark last;
    std::vector<ChartExtreme> lows; // per channel of the kind
    std::vector<ChartExtreme> highs;
};

} // namespace velkor
