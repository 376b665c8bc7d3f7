#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velkor {

class PgConnection;

// How many receptions each of these beacons has, in their order (0 for one without any, which
// a sound archive has not), counted from their rows down the index of the receptions by
// beacon: a beacon's row keeps no count (PgSchema). Throws PgFailure.
std::vector<int> CountReceptions(PgConnection& db, std::span<const std::int64_t> beacons);

} // namespace velkor
