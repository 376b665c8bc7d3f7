#pragma once

#include "model/ChannelCatalogue.h"
#include "model/TelemetryRecord.h"

#include <nlohmann/json.hpp>

namespace velkor {

// A channel value as JSON: an integral value as an integer (4000000000, not 4e+09), any
// other as the shortest double that reads back the same (-1.5).
nlohmann::ordered_json JsonNumber(double value);

// One record: {"kind":0,"slot":1,"rx_time":…,"eps_time":…,"com_time":…,"obc_time":…,"values":[84]}.
// Recordings carry single-byte text (a reception time may hold any byte); JSON wants UTF-8, so
// every byte of the times is taken as the Latin-1 character of the same number.
nlohmann::ordered_json RecordJson(RecordKind kind, int slot, const TelemetryRecord& record);

} // namespace velkor
