#pragma once

#include "archive/BeaconTime.h"
#include "model/Bytes.h"
#include "model/ChannelCatalogue.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// Beacons of one kind whose UTC time lies in [from, to), ordered by time.
struct BeaconQuery {
    RecordKind kind = RecordKind::Kind0;
    std::int64_t from = std::numeric_limits<std::int64_t>::min();
    std::int64_t to = std::numeric_limits<std::int64_t>::max();
    std::vector<int> channels; // channel numbers of that kind, in the order the values come
    bool withBodies = false;   // the frame bodies too, for decoding them again
    // Each beacon's receptions; without, a store may leave them 0. A shared archive counts
    // them from the receptions' own rows, a cost for a reader that shows none (a CSV export).
    bool withReceptions = true;
};

// What is wrong with a query (a channel that is no channel or of the other kind), or nullopt.
std::optional<std::string> QueryProblem(const BeaconQuery& query);

// One beacon of a query's answer.
struct BeaconRow {
    std::int64_t id = 0; // the beacon's own number in its archive, to ask who heard it
    BeaconTime time;
    int receptions = 0;
    std::vector<double> values; // one per query channel
    Bytes body;                 // when the query asked for bodies
};

// A whole answer by columns, as a chart wants it: entry i of every vector is beacon i.
struct BeaconSeries {
    std::vector<std::int64_t> times;
    std::vector<BeaconTimeSource> timeSources;
    std::vector<int> receptions;
    std::vector<std::vector<double>> values; // values[c][i]: query channel c of beacon i
};

} // namespace velkor
