#pragma once

#include <cstdint>

namespace velkor {

// What a ShareFrameFeeder saw of the beacons it followed.
struct ShareFeedCounts {
    std::uint64_t beacons = 0;     // beacons seen, shared or not, repeats included
    std::uint64_t withoutTime = 0; // of them, those without a reception time: not shared
};

} // namespace velkor
