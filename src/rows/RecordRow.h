#pragma once

#include "limits/LimitSet.h"
#include "model/ChannelCatalogue.h"
#include "model/TelemetryRecord.h"

#include <nlohmann/json.hpp>

namespace velkor {

// One record as the decoder's --json writes it and MQTT carries it: RecordJson, and with
// limits "alarms": the channels of the record that are at alarm level, in channel order.
// previous is the record before it in its table (nullptr for the first), for the counters'
// alarms on change.
nlohmann::ordered_json RecordRow(RecordKind kind, int slot, const TelemetryRecord& record,
                                 const TelemetryRecord* previous, const LimitSet* limits);

} // namespace velkor
