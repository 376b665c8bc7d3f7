#include "archive/PgReceptionCounts.h"

#include "archive/PgConnection.h"

namespace velkor {

std::unordered_map<std::int64_t, int> CountReceptions(PgConnection& db,
                                                      std::span<const std::int64_t> beacons) {
    std::unordered_map<std::int64_t, int> counts;
    if (beacons.empty())
        return counts;
    const PgRows rows = db.ExecBinary(
        "SELECT beacon, count(*) FROM reception WHERE beacon = ANY($1::bigint[]) GROUP BY beacon",
        {PgValue::Array(beacons)});
    counts.reserve(static_cast<std::size_t>(rows.Count()));
    for (int r = 0; r < rows.Count(); ++r)
        counts.emplace(rows.Int(r, 0), static_cast<int>(rows.Int(r, 1)));
    return counts;
}

} // namespace velkor
