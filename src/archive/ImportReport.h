#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velkor {

// What importing one recording did.
struct ImportReport {
    std::string path;
    std::optional<std::string> unreadable;      // why the recording could not be read; nothing imported
    std::optional<std::string> alreadyImported; // the name it was imported under before; nothing added
    std::optional<std::uint64_t> resumedAt;     // an earlier import stopped before this byte
    bool cancelled = false;                     // ended on request before the recording's end
    std::uint64_t bytes = 0;
    std::size_t newBeacons = 0;
    std::size_t duplicates = 0; // receptions of beacons the archive held already
    std::size_t timestamps = 0;
    std::size_t otherFrames = 0; // neither beacons nor timestamps: counted, not stored
    // Beacons whose reception time was not a usable date and time (see UsableReceptionTime):
    // kept as the reception's text, never the beacon's time.
    std::size_t timesOutOfRange = 0;

    std::size_t Receptions() const { return newBeacons + duplicates; }
};

} // namespace velkor
