/*
 * Reads a chart of one channel from an SQLite archive for the base class BucketChartQuery.
 * ReadBuckets reads whole ranges from the kind's bucket table, ReadBeacons streams the raw beacons
 * of a time range into a decimator, and ReadKept fills in points by id. Run holds one savepoint
 * around the base Run, so every one of these reads sees the same state of the file. The two
 * prepared statements are built once per query and reset between uses, with the kind bound only
 * once.
 */
#include "archive/SqliteChartQuery.h"

#include "archive/SqliteChartBuckets.h"
#include "archive/SqliteSchema.h"

namespace velkor {
namespace {

// A read transaction that a savepoint opens when none is open, so that it also nests in one.
class ReadSnapshot {
public:
    explicit ReadSnapshot(SQLite::Database& db)
        : db_(db) {
        // The savepoint is what opens the read transaction when none is open. It only nests when
        // one already is.
        db_.exec("SAVEPOINT chart_query");
    }
    // tryExec rather than exec, so that a failing release does not throw from a destructor.
    ~ReadSnapshot() { db_.tryExec("RELEASE chart_query"); }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    SQLite::Database& db_;
};

} // namespace

// The time index gives the beacons of a range in chart order without sorting.
SqliteChartQuery::SqliteChartQuery(SQLite::Database& db, const ChartRequest& request)
    : BucketChartQuery(request)
    , db_(db)
    , beacons_(db,
               "SELECT id, utc_time, time_source, receptions, " +
                   SqliteSchema::ChannelColumn(request.channel) +
                   " FROM beacon WHERE kind = ?1 AND utc_time >= ?2 AND utc_time < ?3 ORDER BY utc_time, id")
    , beacon_(db, "SELECT utc_time, time_source, receptions, " +
                      SqliteSchema::ChannelColumn(request.channel) + " FROM beacon WHERE id = ?1") {
    // Binding parameter 1 once is enough: each reset keeps the existing bindings, so only the time
    // bounds change per call.
    beacons_.bind(1, static_cast<int>(Kind()));
}

ChartSeries SqliteChartQuery::Run() {
    // The snapshot lives until the base Run returns, so the bucket rows and the beacons read later
    // agree.
    ReadSnapshot snapshot(db_);
    return BucketChartQuery::Run();
}

std::vector<SqliteChartQuery::Bucket> SqliteChartQuery::ReadBuckets(std::int64_t first, std::int64_t last) {
    const std::string extremes = SqliteChartBuckets::ExtremeColumns(Request().channel);
    SQLite::Statement query(db_, "SELECT bucket, beacons, first_id, first_time, last_id, last_time, " +
                                     extremes + " FROM " + SqliteChartBuckets::Table(Kind()) +
                                     " WHERE bucket >= ?1 AND bucket <= ?2 ORDER BY bucket");
    query.bind(1, static_cast<std::int64_t>(first));
    query.bind(2, static_cast<std::int64_t>(last));
    std::vector<Bucket> buckets;
    while (query.executeStep()) {
        Bucket bucket;
        bucket.number = query.getColumn(0).getInt64();
        bucket.beacons = query.getColumn(1).getInt64();
        bucket.first = {query.getColumn(2).getInt64(), query.getColumn(3).getInt64()};
        bucket.last = {query.getColumn(4).getInt64(), query.getColumn(5).getInt64()};
        // The extremes' ids are stored as offsets from the bucket's first id. For example, a first
        // id of 1000 and an offset of 5 give id 1005.
        bucket.low = {query.getColumn(6).getDouble(), bucket.first.id + query.getColumn(7).getInt64()};
        bucket.high = {query.getColumn(8).getDouble(), bucket.first.id + query.getColumn(9).getInt64()};
        buckets.push_back(bucket);
    }
    return buckets;
}

std::int64_t SqliteChartQuery::ReadBeacons(std::int64_t from, std::int64_t to, ColumnDecimator& decimator) {
    SQLite::Statement& query = beacons_;
    // Resetting before binding also clears a statement left mid-step when an earlier call threw.
    query.reset();
    query.bind(2, static_cast<std::int64_t>(from));
    query.bind(3, static_cast<std::int64_t>(to));
    std::int64_t count = 0;
    ChartPoint point;
    // Every point built here is marked read, since each row carries all of its fields.
    point.read = true;
    while (query.executeStep()) {
        point.mark = {query.getColumn(0).getInt64(), query.getColumn(1).getInt64()};
        point.source = SourceOf(query.getColumn(2).getInt());
        point.receptions = query.getColumn(3).getInt();
        point.value = query.getColumn(4).getDouble();
        decimator.Add(point);
        ++count;
    }
    // Resetting after the last row ends the statement's read, so it holds nothing open between
    // calls.
    query.reset();
    return count;
}

void SqliteChartQuery::ReadKept(const std::vector<ChartPoint*>& unread) {
    SQLite::Statement& query = beacon_;
    for (ChartPoint* point : unread) {
        query.reset();
        query.bind(1, static_cast<std::int64_t>(point->mark.id));
        // A point whose id finds no row keeps read false and its old fields.
        if (!query.executeStep())
            continue;
        point->mark.time = query.getColumn(0).getInt64();
        point->source = SourceOf(query.getColumn(1).getInt());
        point->receptions = query.getColumn(2).getInt();
        point->value = query.getColumn(3).getDouble();
        point->read = true;
    }
    query.reset();
}

} // namespace velkor
