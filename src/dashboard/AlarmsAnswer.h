#pragma once

#include "archive/ArchiveResult.h"
#include "archive/TelemetryArchive.h"
#include "limits/LimitSet.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace velkor::dashboard {

// How far back from a kind's last beacon /api/alarms looks: a week of beacons is a few
// thousand rows, and an alarm older than that is history, not news.
inline constexpr std::int64_t kAlarmLookBackSeconds = 7 * 86400;

// /api/alarms: for each channel that was outside its limits in the last week of its kind's
// beacons, its latest such value with level, limit, time and receptions; newest first.
ArchiveResult<nlohmann::json> AlarmsAnswer(TelemetryArchive& archive, const LimitSet& limits);

} // namespace velkor::dashboard
