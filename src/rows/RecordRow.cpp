/*
 * Builds a record's row from the RecordJson object and, when limits are given, adds an "alarms"
 * array of the channels CheckRecord rates at alarm level.
 */
#include "rows/RecordRow.h"

#include "limits/RecordCheck.h"
#include "rows/RecordJson.h"

namespace velkor {

nlohmann::ordered_json RecordRow(RecordKind kind, int slot, const TelemetryRecord& record,
                                 const TelemetryRecord* previous, const LimitSet* limits) {
    nlohmann::ordered_json row = RecordJson(kind, slot, record);
    // Without limits the row has no "alarms" key at all, not an empty array.
    if (limits != nullptr) {
        nlohmann::ordered_json alarms = nlohmann::ordered_json::array();
        for (const ChannelVerdict& found : CheckRecord(*limits, kind, record, previous))
            if (found.verdict.level == LimitLevel::Alarm)
                alarms.push_back(found.channel);
        row["alarms"] = std::move(alarms);
    }
    return row;
}

} // namespace velkor
