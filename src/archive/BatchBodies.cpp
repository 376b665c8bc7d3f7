#include "archive/BatchBodies.h"

#include <unordered_map>

namespace velkor {
namespace {

// The table's key is the body's BeaconKey, which two bodies may share: they are told apart
// by their bytes.
using BodiesByKey = std::unordered_multimap<std::uint64_t, std::size_t>;

// A reception time wins over the OBC clock; of two of the same source, the earlier.
void Consider(BeaconTime& best, const BeaconTime& time) {
    if (time.source < best.source || (time.source == best.source && time.seconds < best.seconds))
        best = time;
}

} // namespace

BatchBodies::BatchBodies(std::span<const ArchivedBeacon> beacons, std::uint64_t storedBefore)
    : bodyOf_(beacons.size(), kPassedOver) {
    BodiesByKey byKey;
    byKey.reserve(beacons.size());
    for (std::size_t i = 0; i < beacons.size(); ++i) {
        const ArchivedBeacon& beacon = beacons[i];
        if (beacon.offset < storedBefore)
            continue;
        ++receptions_;
        std::size_t body = kPassedOver;
        const auto [from, to] = byKey.equal_range(beacon.key);
        for (auto at = from; at != to && body == kPassedOver; ++at) {
            if (beacons[bodies_[at->second].first].body == beacon.body)
                body = at->second;
        }
        if (body == kPassedOver) {
            body = bodies_.size();
            bodies_.push_back({i, 0, beacon.time});
            byKey.emplace(beacon.key, body);
        }
        ++bodies_[body].receptions;
        Consider(bodies_[body].time, beacon.time);
        bodyOf_[i] = body;
    }
}

} // namespace velkor
