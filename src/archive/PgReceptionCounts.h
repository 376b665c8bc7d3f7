#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>

namespace velkor {

class PgConnection;

// How many receptions each of these beacons has, counted from their rows down the index of
// the receptions by beacon: a beacon's row keeps no count (PgSchema). Beacons without any
// (none, in a sound archive) are left out. Throws PgFailure.
std::unordered_map<std::int64_t, int> CountReceptions(PgConnection& db,
                                                      std::span<const std::int64_t> beacons);

} // namespace velkor
