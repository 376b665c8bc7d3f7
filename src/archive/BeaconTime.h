#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace velkor {

// Where a beacon's time in the archive came from. The numbers are stored in the archive.
enum class BeaconTimeSource {
    Reception = 0, // its earliest usable reception time (see UsableReceptionTime)
    ObcClock = 1,  // no reception time was usable: the satellite's on-board computer clock
};

// One UTC time per beacon, for ordering and charts.
struct BeaconTime {
    std::int64_t seconds = 0; // since 1970-01-01 00:00:00 UTC
    BeaconTimeSource source = BeaconTimeSource::ObcClock;
};

// Seconds since 1970-01-01 00:00:00 UTC now; tests bring a clock of their own.
using UtcClock = std::function<std::int64_t()>;
std::int64_t SystemUtcNow();

// A reception time counts from 2000-01-01 on, up to a day after the moment it is stored (a
// station clock some hours off still counts). A station whose clock was reset, or a
// timestamp of 0, would otherwise move a beacon to 1970 or into the future, out of every
// day's export, since the earliest reception time wins.
inline constexpr std::int64_t kEarliestReceptionTime = 946684800; // 2000-01-01 00:00:00
inline constexpr std::int64_t kReceptionTimeLead = 86400;

// The seconds of a reception time text ("YYYY-MM-DD HH:MM:SS", read as UTC) stored at now,
// when it is a real date and time in the range above.
std::optional<std::int64_t> UsableReceptionTime(std::string_view rxTime, std::int64_t now);

// The time one reception, stored at now, gives a beacon: its usable reception time, else the
// beacon's OBC clock text as the decoder wrote it (0 when even that is empty). Of several
// receptions the beacon keeps the earliest usable reception time, and its OBC clock only
// while none is known. A reception time that is not used stays the reception's text.
BeaconTime ReceptionBeaconTime(std::string_view rxTime, std::string_view obcTime, std::int64_t now);

// "reception" or "obc_clock", as exports name the source.
std::string_view TimeSourceName(BeaconTimeSource source);

} // namespace velkor
