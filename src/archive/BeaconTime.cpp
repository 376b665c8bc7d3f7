#include "archive/BeaconTime.h"

#include "model/DateTimeText.h"

#include <chrono>

namespace velkor {

std::int64_t SystemUtcNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<std::int64_t> UsableReceptionTime(std::string_view rxTime, std::int64_t now) {
    const auto seconds = ParseUtcDateTimeText(rxTime);
    // Text that does not parse, a time before 2000-01-01, or one more than 86400 seconds past now
    // gives nullopt, so the OBC clock is used instead.
    if (!seconds || *seconds < kEarliestReceptionTime || *seconds > now + kReceptionTimeLead)
        return std::nullopt;
    return seconds;
}

BeaconTime ReceptionBeaconTime(std::string_view rxTime, std::string_view obcTime, std::int64_t now) {
    if (const auto seconds = UsableReceptionTime(rxTime, now))
        return {*seconds, BeaconTimeSource::Reception};
    // An OBC clock text that does not parse gives seconds 0, still marked ObcClock.
    return {ParseUtcDateTimeText(obcTime).value_or(0), BeaconTimeSource::ObcClock};
}

std::string_view TimeSourceName(BeaconTimeSource source) {
    return source == BeaconTimeSource::Reception ? "reception" : "obc_clock";
}

} // namespace velkor
