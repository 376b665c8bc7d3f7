#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velkor {

// The whole seconds since 1970-01-01 00:00:00 UTC of an ISO 8601 UTC time as SiDS clients
// send it: "YYYY-MM-DDTHH:MM:SS", optionally a fraction of a second (".123", any number of
// digits, dropped), then "Z" or "+00:00". A real calendar date of the years 1970 to 9999.
// nullopt for anything else: a local time, another offset, a date alone, a space for the T.
std::optional<std::int64_t> ParseIsoUtcTime(std::string_view text);

} // namespace velkor
