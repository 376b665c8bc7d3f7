#pragma once

#include "archive/TelemetryArchive.h"
#include "limits/LimitSet.h"
#include "ui/history/HistorySpan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velkor::ui {

// One value of the archive at alarm level.
struct AlarmRecord {
    std::int64_t time = 0; // UTC seconds
    int channel = 0;
    double value = 0.0;
    std::string limit; // "below 6400 mV (alarm)"
};

// The alarms of these channels over a range, in time order, at most `most` of them.
struct AlarmList {
    std::vector<AlarmRecord> records;
    bool cut = false; // more were there
};

// Reads every beacon of the channels over the range (not the chart's decimated few: an alarm
// between two drawn points still counts) and judges each value with the limits; a counter
// set to alarm on change is judged against the beacon before it in the range.
ArchiveResult<AlarmList> FindAlarms(TelemetryArchive& archive, const std::vector<int>& channels,
                                    const HistorySpan& span, const LimitSet& limits, std::size_t most);

} // namespace velkor::ui
