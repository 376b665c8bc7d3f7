#pragma once

#include <string>

namespace velkor {

// The SQL that sums the receptions up by station, the same for every store: the station is
// the reception's callsign, or its source's name when it came without one, and a reception
// without a time of its own (stored before receptions kept one) has its beacon's.
class StationQuery {
public:
    // One row per station, by name: station, distinct beacons, receptions, first and last
    // reception time. withColumns is false for an archive whose receptions have no station,
    // location or time columns yet.
    static std::string Totals(bool withColumns);
    // Every located reception: station, latitude, longitude, ordered so that each station's
    // latest location comes last among its rows.
    static std::string Locations();
    // Beacon, station: each station that heard one of the beacons chosen by beaconTest (SQL
    // on the reception's beacon, such as "= ?1"), once, in the order it first heard it.
    static std::string HeardBy(bool withColumns, const std::string& beaconTest);
};

} // namespace velkor
