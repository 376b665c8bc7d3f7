#pragma once

#include "archive/BeaconTime.h"

#include <cstdint>
#include <vector>

namespace velkor {

// One channel of the archive over [from, to), for a chart `columns` pixel columns wide.
struct ChartRequest {
    int channel = 0;
    std::int64_t from = 0; // UTC seconds, inclusive
    std::int64_t to = 0;   // UTC seconds, exclusive
    int columns = 1000;
};

// The beacons such a chart draws, in time order: all of them when they are few, else those
// that MinMaxDecimate keeps, so that the chart looks exactly as if it drew them all.
struct ChartSeries {
    std::vector<std::int64_t> times;
    std::vector<double> values;
    std::vector<BeaconTimeSource> timeSources;
    std::vector<int> receptions;
    std::int64_t beaconsInRange = 0; // before decimation
};

} // namespace velkor
