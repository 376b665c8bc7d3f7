#pragma once

#include "limits/LimitSet.h"
#include "model/TelemetryRecord.h"

#include <vector>

namespace velkor {

// A channel of a record that is out of its limits.
struct ChannelVerdict {
    int channel = 0;
    LimitVerdict verdict;
};

// The channels of the record's kind (0 to 35, or 36 to 83) whose value is out of its limits,
// in channel order. previous is the record before it in its table, for the counters' alarm on
// change; nullptr for the first record.
std::vector<ChannelVerdict> CheckRecord(const LimitSet& limits, RecordKind kind,
                                        const TelemetryRecord& record, const TelemetryRecord* previous);

} // namespace velkor
