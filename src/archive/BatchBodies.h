#pragma once

#include "archive/ArchivedBeacon.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velkor {

// The distinct beacon bodies of a batch, in the order of their first reception, each with
// how many receptions the batch has of it and the best time they give it: a reception time
// before the OBC clock, the earliest first (the OBC clock is the body's own, the same in
// every reception). Receptions before storedBefore were stored already and are passed over.
// Worked out here rather than by the database server, which would sort or hash every row of
// the batch for it.
class BatchBodies {
public:
    struct Body {
        std::size_t first = 0; // index of its first reception in the batch
        std::int64_t receptions = 0;
        BeaconTime time;
    };
    static constexpr std::size_t kPassedOver = static_cast<std::size_t>(-1);

    BatchBodies(std::span<const ArchivedBeacon> beacons, std::uint64_t storedBefore);

    const std::vector<Body>& Bodies() const { return bodies_; }
    // For each reception of the batch, the index of its body, or kPassedOver.
    const std::vector<std::size_t>& BodyOf() const { return bodyOf_; }
    // The receptions not passed over.
    std::size_t Receptions() const { return receptions_; }

private:
    std::vector<Body> bodies_;
    std::vector<std::size_t> bodyOf_;
    std::size_t receptions_ = 0;
};

} // namespace velkor
