#pragma once

#include "model/Bytes.h"
#include "share/OutboxTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace velkor {

// Follows one run's frames in the order they were received and picks out what is shared:
// the beacons of both kinds, each with the reception time of the last timestamp frame
// before it. Timestamp frames and other stations' frames are not shared; a beacon before
// any timestamp frame (or after one whose time cannot be read) has no reception time and
// is only counted. A beacon repeated with the same reception time (a modem that hands a frame
// on twice within its second) is the same frame: it is counted once and not copied again.
class ShareFrameFeeder {
public:
    // The beacon to queue, or nullopt for any other frame. live marks what was heard just now.
    std::optional<QueuedFrame> Follow(ByteView body, bool live);

    // Whether a feeder whose last timestamp frame was lastTimestamp takes anything from body:
    // a beacon, or a timestamp frame other than that one. A caller that keeps frames for a
    // feeder may leave out the others (live reception makes the same timestamp frame for every
    // frame of a second).
    static bool Tells(ByteView body, ByteView lastTimestamp);

    std::uint64_t Beacons() const { return beacons_; } // beacons seen, shared or not, repeats included
    std::uint64_t WithoutTime() const { return withoutTime_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };

    std::optional<std::int64_t> receptionMs_;
    Bytes lastTimestamp_;                                   // the body that gave receptionMs_
    std::unordered_set<std::string, Hash, Equal> sameTime_; // the beacons queued at receptionMs_
    std::uint64_t beacons_ = 0;
    std::uint64_t withoutTime_ = 0;
};

} // namespace velkor
