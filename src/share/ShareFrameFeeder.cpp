/*
 * Picks the beacons to share from frames in reception order. Timestamp frames set the current
 * reception time, and each beacon is counted, then returned only once per distinct body within
 * that time.
 */
#include "share/ShareFrameFeeder.h"

#include "decode/BeaconShape.h"
#include "model/ReceptionTime.h"
#include "share/ShareReceptionTime.h"

#include <algorithm>

namespace velkor {

// Compares against the caller's last timestamp rather than the feeder's own, so a caller can skip
// repeated timestamp frames before they reach Follow.
bool ShareFrameFeeder::Tells(ByteView body, ByteView lastTimestamp) {
    if (!body.empty() && body[0] == kTimestampCommand)
        return !std::equal(body.begin(), body.end(), lastTimestamp.begin(), lastTimestamp.end());
    return BeaconKindOf(body).has_value();
}

std::optional<QueuedFrame> ShareFrameFeeder::Follow(ByteView body, bool live) {
    if (!body.empty() && body[0] == kTimestampCommand) {
        // Live reception makes the same timestamp frame for every frame of a second.
        if (std::equal(body.begin(), body.end(), lastTimestamp_.begin(), lastTimestamp_.end()))
            return std::nullopt;
        lastTimestamp_.assign(body.begin(), body.end());
        const std::optional<std::int64_t> receptionMs = ShareReceptionMs(body);
        // A new time, or one that cannot be read, starts a fresh set of seen beacons; the same
        // time read from a differing body keeps the set.
        if (receptionMs != receptionMs_)
            sameTime_.clear();
        receptionMs_ = receptionMs;
        return std::nullopt;
    }
    if (!BeaconKindOf(body))
        return std::nullopt;
    ++beacons_;
    if (!receptionMs_) {
        ++withoutTime_;
        return std::nullopt;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
    // The set stores std::string but is searched with a string_view through the transparent Hash
    // and Equal, so a repeat costs no copy.
    if (sameTime_.find(bytes) != sameTime_.end())
        return std::nullopt;
    sameTime_.emplace(bytes);
    return QueuedFrame{Bytes(body.begin(), body.end()), *receptionMs_, live};
}

} // namespace velkor
