#pragma once

#include "model/Bytes.h"
#include "share/OutboxTypes.h"

#include <cstdint>
#include <optional>

namespace velkor {

// Follows one run's frames in the order they were received and picks out what is shared:
// the beacons of both kinds, each with the reception time of the last timestamp frame
// before it. Timestamp frames and other stations' frames are not shared; a beacon before
// any timestamp frame (or after one whose time cannot be read) has no reception time and
// is only counted.
class ShareFrameFeeder {
public:
    // The beacon to queue, or nullopt for any other frame. live marks what was heard just now.
    std::optional<QueuedFrame> Follow(ByteView body, bool live);

    std::uint64_t Beacons() const { return beacons_; } // beacons seen, shared or not
    std::uint64_t WithoutTime() const { return withoutTime_; }

private:
    std::optional<std::int64_t> receptionMs_;
    std::uint64_t beacons_ = 0;
    std::uint64_t withoutTime_ = 0;
};

} // namespace velkor
