#pragma once

#include "limits/ChannelLimit.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace velkor::dashboard {

// The pieces every JSON answer writes alike.

// "normal", "warn" or "alarm": the page's data-level values.
std::string_view LevelName(LimitLevel level);

// A UTC time as seconds and as the archive tool's text: {"seconds":…, "utc":"YYYY-MM-DD HH:MM:SS"}.
nlohmann::json TimeJson(std::int64_t seconds);
nlohmann::json TimeJson(const std::optional<std::int64_t>& seconds);

// A channel's caption, unit and number, what every answer names a channel by. The unit is
// trimmed: a unit of one blank shows as none.
nlohmann::json ChannelJson(int channel);

} // namespace velkor::dashboard
