#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// A time given on a command line or in a request, always UTC: "YYYY-MM-DD" (its midnight),
// "YYYY-MM-DD HH:MM:SS" or ISO 8601 "YYYY-MM-DDTHH:MM:SSZ".
struct TimeArgument {
    std::optional<std::int64_t> seconds; // since 1970-01-01 00:00:00 UTC
    std::string problem;                 // why the text is no such time; empty when it is
};

TimeArgument ParseTimeArgument(std::string_view text);

} // namespace velkor
