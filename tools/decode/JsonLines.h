#pragma once

#include "limits/LimitSet.h"
#include "model/TelemetryStore.h"
#include "model/TerminalText.h"
#include "rows/RecordJson.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace velkor::cli {

// Recordings carry single-byte text (a reception time may hold any byte); JSON wants UTF-8.
// Every byte is taken as the Latin-1 character of the same number.
using velkor::Latin1ToUtf8;

// The JSON of a value and of a record, shared with the archive's rows.
using velkor::JsonNumber;
using velkor::RecordJson;

// RecordJson, and with limits "alarms": the channels of the record that are at alarm level,
// in channel order. previous is the record before it in its table (nullptr for the first).
nlohmann::ordered_json RecordRow(RecordKind kind, int slot, const TelemetryRecord& record,
                                 const TelemetryRecord* previous, const LimitSet* limits);

// Every record of the current load, one JSON object per line: the kind-0 table's slots
// 1..count first, then the kind-1 table's. With limits, each row ends with "alarms": the
// channels of the record that are at alarm level, in channel order.
std::string RenderJsonLines(const TelemetryStore& store, const LimitSet* limits = nullptr);

} // namespace velkor::cli
