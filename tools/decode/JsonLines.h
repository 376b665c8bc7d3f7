#pragma once

#include "limits/LimitSet.h"
#include "model/TelemetryStore.h"
#include "model/TerminalText.h"
#include "rows/RecordJson.h"
#include "rows/RecordRow.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace velkor::cli {

// Recordings carry single-byte text (a reception time may hold any byte); JSON wants UTF-8.
// Every byte is taken as the Latin-1 character of the same number.
using velkor::Latin1ToUtf8;

// The JSON of a value and of a record, shared with the archive's rows, the window's MQTT
// messages and the server.
using velkor::JsonNumber;
using velkor::RecordJson;
using velkor::RecordRow;

// Every record of the current load, one JSON object per line: the kind-0 table's slots
// 1..count first, then the kind-1 table's. With limits, each row ends with "alarms": the
// channels of the record that are at alarm level, in channel order.
std::string RenderJsonLines(const TelemetryStore& store, const LimitSet* limits = nullptr);

} // namespace velkor::cli
