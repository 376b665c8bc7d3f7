#pragma once

#include "model/ChannelCatalogue.h"

#include <array>
#include <string>

namespace velkor {

// One decoded beacon. A decoder writes only the channels of its own kind; the other
// entries of Values stay 0.0 for the whole run.
struct TelemetryRecord {
    std::string RxTime;  // reception time, as the last timestamp frame gave it
    std::string EpsTime; // the satellite's own clocks, as date-time text
    std::string ComTime;
    std::string ObcTime;
    std::array<double, kChannelCount> Values{};
};

} // namespace velkor
