#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// "YYYY-MM-DD HH:MM:SS" for a count of seconds after 1970-01-01 00:00:00 UTC, by plain
// calendar arithmetic (proleptic Gregorian, no time zone, no leap seconds). Valid for
// years 1970 to 9999; the empty text outside them.
std::string UtcDateTimeText(std::int64_t secondsSinceEpoch);

// The seconds of an exact "YYYY-MM-DD HH:MM:SS" text read as UTC (a real calendar date,
// years 1970 to 9999): the inverse of UtcDateTimeText. nullopt for any other text.
std::optional<std::int64_t> ParseUtcDateTimeText(std::string_view text);

} // namespace velkor
