#pragma once

namespace velkor {

// Where a receiving station stands, in degrees: north and east are positive.
struct StationLocation {
    double latitude = 0;
    double longitude = 0;
};

} // namespace velkor
