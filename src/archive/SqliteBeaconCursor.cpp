/*
 * Builds the SQL for one beacon query and reads its rows into a BeaconRow one step at a time. The
 * first five columns of the select list are fixed: time, time source, receptions, the body or
 * NULL, and id. One column per requested channel follows, so the column numbers used by Next
 * depend on the order QuerySql writes them. A failing step becomes an ArchiveError through
 * SqliteFailure, using the cursor's location text and busy timeout.
 */
#include "archive/SqliteBeaconCursor.h"

#include "archive/SqliteFailure.h"
#include "archive/SqliteSchema.h"

namespace velkor {
namespace {

// Column 3 is the body, or NULL when bodies are not asked for, so the id always sits at column 4
// and channel values start at column 5.
constexpr int kIdColumn = 4;
constexpr int kFirstValueColumn = 5;

// Only channel numbers checked against the catalogue become part of the text; the kind and
// the times are bound. The time index gives the rows in (time, id) order without sorting.
std::string QuerySql(const BeaconQuery& query) {
    std::string sql = "SELECT utc_time, time_source, receptions, ";
    sql += query.withBodies ? "body, id" : "NULL, id";
    for (const int channel : query.channels)
        sql += ", " + SqliteSchema::ChannelColumn(channel);
    return sql + " FROM beacon WHERE kind = ?1 AND utc_time >= ?2 AND utc_time < ?3 ORDER BY utc_time, id";
}

} // namespace

SqliteBeaconCursor::SqliteBeaconCursor(SQLite::Database& db, const BeaconQuery& query, std::string where,
                                       std::chrono::milliseconds busyTimeout)
    : statement_(db, QuerySql(query))
    , channelCount_(query.channels.size())
    , withBodies_(query.withBodies)
    , where_(std::move(where))
    , busyTimeout_(busyTimeout) {
    // The bound numbers match the parameters of QuerySql: ?1 is the kind, and ?2 and ?3 are a
    // half-open time range.
    statement_.bind(1, static_cast<int>(query.kind));
    statement_.bind(2, static_cast<std::int64_t>(query.from));
    statement_.bind(3, static_cast<std::int64_t>(query.to));
}

ArchiveResult<bool> SqliteBeaconCursor::Next(BeaconRow& row) {
    try {
        // Past the last row executeStep returns false, and the cursor reports false with no error.
        if (!statement_.executeStep())
            return false;
        row.time.seconds = statement_.getColumn(0).getInt64();
        // A stored time source of 0 is read as Reception, and any other value as ObcClock.
        row.time.source =
            statement_.getColumn(1).getInt() == 0 ? BeaconTimeSource::Reception : BeaconTimeSource::ObcClock;
        row.receptions = statement_.getColumn(2).getInt();
        row.id = statement_.getColumn(kIdColumn).getInt64();
        // When bodies were not asked for, row.body is left as the caller passed it in.
        if (withBodies_) {
            const SQLite::Column body = statement_.getColumn(3);
            const auto* bytes = static_cast<const std::uint8_t*>(body.getBlob());
            row.body.assign(bytes, bytes + body.getBytes());
        }
        row.values.resize(channelCount_);
        for (std::size_t c = 0; c < channelCount_; ++c)
            row.values[c] = statement_.getColumn(kFirstValueColumn + static_cast<int>(c)).getDouble();
        return true;
    } catch (const std::exception& failure) {
        return SqliteFailure(where_, failure, busyTimeout_);
    }
}

} // namespace velkor
