/*
 * Counts receptions for a list of beacons with one grouped query that takes the whole list as a
 * bigint array. The counts are then put back into the caller's order through a hash map. A beacon
 * with no reception rows keeps 0.
 */
#include "archive/PgReceptionCounts.h"

#include "archive/PgConnection.h"

#include <unordered_map>

namespace velkor {

std::vector<int> CountReceptions(PgConnection& db, std::span<const std::int64_t> beacons) {
    std::vector<int> counts(beacons.size(), 0);
    // An empty list returns at once, without a query.
    if (beacons.empty())
        return counts;
    const PgRows rows = db.ExecBinary(
        "SELECT beacon, count(*) FROM reception WHERE beacon = ANY($1::bigint[]) GROUP BY beacon",
        {PgValue::Array(beacons)});
    std::unordered_map<std::int64_t, int> byBeacon;
    byBeacon.reserve(static_cast<std::size_t>(rows.Count()));
    for (int r = 0; r < rows.Count(); ++r)
        byBeacon.emplace(rows.Int(r, 0), static_cast<int>(rows.Int(r, 1)));
    for (std::size_t i = 0; i < beacons.size(); ++i) {
        const auto found = byBeacon.find(beacons[i]);
        if (found != byBeacon.end())
            counts[i] = found->second;
    }
    return counts;
}

} // namespace velkor
