#pragma once

#include "limits/LimitSet.h"
#include "model/TelemetryStore.h"
#include "model/TerminalText.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace velkor::cli {

// Recordings carry single-byte text (a reception time may hold any byte); JSON wants UTF-8.
// Every byte is taken as the Latin-1 character of the same number.
using velkor::Latin1ToUtf8;

// A channel value as JSON: an integral value as an integer (4000000000, not 4e+09), any
// other as the shortest double that reads back the same (-1.5).
nlohmann::ordered_json JsonNumber(double value);

// One record: {"kind":0,"slot":1,"rx_time":…,"eps_time":…,"com_time":…,"obc_time":…,"values":[84]}.
nlohmann::ordered_json RecordJson(RecordKind kind, int slot, const TelemetryRecord& record);

// RecordJson, and with limits "alarms": the channels of the record that are at alarm level,
// in channel order. previous is the record before it in its table (nullptr for the first).
nlohmann::ordered_json RecordRow(RecordKind kind, int slot, const TelemetryRecord& record,
                                 const TelemetryRecord* previous, const LimitSet* limits);

// Every record of the current load, one JSON object per line: the kind-0 table's slots
// 1..count first, then the kind-1 table's. With limits, each row ends with "alarms": the
// channels of the record that are at alarm level, in channel order.
std::string RenderJsonLines(const TelemetryStore& store, const LimitSet* limits = nullptr);

} // namespace velkor::cli
