#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkor::synth {

// "YYYY-MM-DD HH:MM:SS" for seconds after 1970-01-01 00:00:00 UTC (years 1970 to 9999), as
// the decoder writes reception times.
std::string UtcText(std::int64_t seconds);

// The seconds of an exact "YYYY-MM-DD HH:MM:SS" text (UTC, a real calendar date, years
// 1970 to 9999); nullopt for anything else.
std::optional<std::int64_t> ParseUtcText(std::string_view text);

} // namespace velkor::synth
