#pragma once

#include "archive/ChartSeries.h"
#include "model/ChannelCatalogue.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velkor::dashboard {

// A request's parameters by name; the value of the first one given.
using ParameterLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Why a request cannot be answered, as one line for a 400 answer.
struct BadRequest {
    std::string reason;
};

// /api/beacons: the beacons of a kind in [from, to), as velkor24-archive export writes them.
struct BeaconsRequest {
    enum class Format { Csv, Json };
    RecordKind kind = RecordKind::Kind0;
    std::int64_t from = std::numeric_limits<std::int64_t>::min();
    std::int64_t to = std::numeric_limits<std::int64_t>::max();
    std::vector<int> channels; // CSV only; empty: all of the kind's
    Format format = Format::Csv;
};

// /api/chart: a chart request whose missing ends are the ends of the channel's beacons.
struct ChartParameters {
    ChartRequest chart;
    bool fromGiven = false;
    bool toGiven = false;
};

std::variant<BeaconsRequest, BadRequest> ParseBeaconsRequest(const ParameterLookup& parameter);
std::variant<ChartParameters, BadRequest> ParseChartRequest(const ParameterLookup& parameter);

} // namespace velkor::dashboard
