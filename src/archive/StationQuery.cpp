#include "archive/StationQuery.h"

namespace velkor {
namespace {

std::string Heard(bool withColumns, const std::string& filter = "") {
    const std::string station = withColumns ? "COALESCE(r.station, s.name)" : "s.name";
    const std::string time = withColumns ? "COALESCE(r.utc_time, b.utc_time)" : "b.utc_time";
    const std::string place = withColumns ? "r.latitude, r.longitude" : "NULL AS latitude, NULL AS longitude";
    return "WITH heard AS (SELECT " + station + " AS station, r.beacon AS beacon, " + time + " AS t, " +
           place +
           ", r.source AS source, r.byte_offset AS place FROM reception r "
           "JOIN source s ON s.id = r.source JOIN beacon b ON b.id = r.beacon" +
           filter + ") ";
}

} // namespace

std::string StationQuery::Totals(bool withColumns) {
    return Heard(withColumns) + "SELECT station, count(DISTINCT beacon), count(*), min(t), max(t) FROM heard "
                                "GROUP BY station ORDER BY station";
}

std::string StationQuery::Locations() {
    return Heard(true) + "SELECT station, latitude, longitude FROM heard WHERE latitude IS NOT NULL "
                         "ORDER BY station, t, source, place";
}

// A station's receptions of a beacon are ordered by time, then by their place in their
// sources, as they came: the name decides only between stations that share all of that.
std::string StationQuery::HeardBy(bool withColumns, const std::string& beaconTest) {
    return Heard(withColumns, " WHERE r.beacon " + beaconTest) +
           "SELECT beacon, station FROM heard GROUP BY beacon, station "
           "ORDER BY beacon, min(t), min(source), min(place), station";
}

} // namespace velkor
