#pragma once

#include <cstdint>
#include <string_view>

namespace velkor {

// Where a beacon's time in the archive came from. The numbers are stored in the archive.
enum class BeaconTimeSource {
    Reception = 0, // its earliest reception time that reads as a UTC time text
    ObcClock = 1,  // no reception time was readable: the satellite's on-board computer clock
};

// One UTC time per beacon, for ordering and charts.
struct BeaconTime {
    std::int64_t seconds = 0; // since 1970-01-01 00:00:00 UTC
    BeaconTimeSource source = BeaconTimeSource::ObcClock;
};

// The time one reception gives a beacon: the reception time text (the first 19 characters
// of the timestamp frame, "YYYY-MM-DD HH:MM:SS" read as UTC) when it reads as one, else the
// beacon's OBC clock text as the decoder wrote it (0 when even that is empty). Of several
// receptions the beacon keeps the earliest reception time, and its OBC clock only while no
// reception time is known.
BeaconTime ReceptionBeaconTime(std::string_view rxTime, std::string_view obcTime);

// "reception" or "obc_clock", as exports name the source.
std::string_view TimeSourceName(BeaconTimeSource source);

} // namespace velkor
