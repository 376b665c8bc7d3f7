#pragma once

#include "limits/LimitSet.h"
#include "model/TelemetryStore.h"

#include <nlohmann/json.hpp>

namespace velkor::ui {

// One record as the decoder's --json writes it, which is what a record's MQTT message
// carries: {"kind","slot","rx_time","eps_time","com_time","obc_time","values":[84],"alarms"}.
// number is the record's running number in the session; previous the record before it in
// its table (nullptr for the first), for the counters' alarms on change.
nlohmann::ordered_json MqttRecordRow(RecordKind kind, int number, const TelemetryRecord& record,
                                     const TelemetryRecord* previous, const LimitSet& limits);

} // namespace velkor::ui
