/*
 * Serves chart reads from a PostgreSQL archive by overriding the bucket-based chart query's
 * readers: bucket rows of a range, the beacons of cut ranges, the values of kept beacons and their
 * reception counts. Run wraps the base query's whole run in one read-only, repeatable-read
 * transaction. Prefetch fetches every cut range's beacons in one statement, and ReadBeacons then
 * answers each range from that sorted list in memory.
 */
#include "archive/PgChartQuery.h"

#include "archive/PgConnection.h"
#include "archive/PgReceptionCounts.h"
#include "archive/SqliteChartBuckets.h"
#include "archive/SqliteSchema.h"

#include <algorithm>
#include <map>

namespace velkor {

// The value column is taken from the request's channel once and spliced into every beacon
// statement below.
PgChartQuery::PgChartQuery(PgConnection& db, const ChartRequest& request)
    : BucketChartQuery(request)
    , db_(db)
    , column_(SqliteSchema::ChannelColumn(request.channel)) {}

ChartSeries PgChartQuery::Run() {
    // Repeatable read gives every statement of the chart one snapshot, so a batch committed midway
    // is seen wholly or not at all.
    db_.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        ChartSeries chart = BucketChartQuery::Run();
        db_.Exec("COMMIT");
        return chart;
    } catch (...) {
        // Any exception ends the transaction before it propagates, so the connection is ready for
        // the next one.
        db_.Rollback();
        throw;
    }
}

std::vector<PgChartQuery::Bucket> PgChartQuery::ReadBuckets(std::int64_t first, std::int64_t last) {
    const PgRows rows = db_.ExecBinary("SELECT bucket, beacons, first_id, first_time, last_id, last_time, " +
                                           SqliteChartBuckets::ExtremeColumns(Request().channel) + " FROM " +
                                           SqliteChartBuckets::Table(Kind()) +
                                           " WHERE bucket >= $1 AND bucket <= $2 ORDER BY bucket",
                                       {PgValue(first), PgValue(last)});
    std::vector<Bucket> buckets;
    buckets.reserve(static_cast<std::size_t>(rows.Count()));
    for (int r = 0; r < rows.Count(); ++r) {
        Bucket bucket;
        bucket.number = rows.Int(r, 0);
        bucket.beacons = rows.Int(r, 1);
        bucket.first = {rows.Int(r, 2), rows.Int(r, 3)};
        bucket.last = {rows.Int(r, 4), rows.Int(r, 5)};
        // Columns 6 to 9 are the channel's extreme columns; each extreme's id is stored as an
        // offset from the bucket's first id, so that id is added back.
        bucket.low = {rows.Real(r, 6), bucket.first.id + rows.Int(r, 7)};
        bucket.high = {rows.Real(r, 8), bucket.first.id + rows.Int(r, 9)};
        buckets.push_back(bucket);
    }
    return buckets;
}

namespace {

ChartPoint PointOf(const PgRows& rows, int r) {
    ChartPoint point;
    point.read = true;
    point.mark = {rows.Int(r, 0), rows.Int(r, 1)};
    // Time source 0 is the reception time; any other value is taken as the on-board clock.
    point.source = rows.Int(r, 2) == 0 ? BeaconTimeSource::Reception : BeaconTimeSource::ObcClock;
    point.value = rows.Real(r, 3);
    return point;
}

} // namespace

void PgChartQuery::Prefetch(const std::vector<TimeRange>& ranges) {
    std::vector<std::int64_t> froms, tos;
    for (const TimeRange& range : ranges) {
        froms.push_back(range.from);
        tos.push_back(range.to);
    }
    // LATERAL: one step down the time index per range, whatever the planner makes of the arrays.
    // OFFSET 0 keeps the subquery whole: pulled up into a join, the planner may scan every
    // beacon of the kind in time order and test it against each range instead (ten seconds
    // over a million beacons, seen when the beacons' table had half-full pages).
    const PgRows rows = db_.ExecBinary(
        "SELECT b.* FROM unnest($2::bigint[], $3::bigint[]) AS r (f, t) CROSS JOIN LATERAL (SELECT id, "
        "utc_time, "
        "time_source, " +
            column_ +
            " FROM beacon WHERE kind = $1 AND utc_time >= r.f AND utc_time < r.t OFFSET 0) AS b ORDER BY 2, "
            "1",
        {PgValue(static_cast<std::int64_t>(Kind())), PgValue::Array(froms), PgValue::Array(tos)});
    // Rows come ordered by time then id, as ReadBeacons's binary search needs; each prefetch
    // replaces the previous list, it does not extend it.
    prefetched_.clear();
    for (int r = 0; r < rows.Count(); ++r)
        prefetched_.push_back(PointOf(rows, r));
    havePrefetched_ = true;
}

std::int64_t PgChartQuery::ReadBeacons(std::int64_t from, std::int64_t to, ColumnDecimator& decimator) {
    if (havePrefetched_) {
        // Ranges are half-open: lower_bound finds the first point at or after from, and points are
        // fed until one reaches to. A range outside the prefetched ones yields zero beacons rather
        // than a query.
        const auto begin =
            std::lower_bound(prefetched_.begin(), prefetched_.end(), from,
                             [](const ChartPoint& p, std::int64_t t) { return p.mark.time < t; });
        std::int64_t count = 0;
        for (auto point = begin; point != prefetched_.end() && point->mark.time < to; ++point, ++count)
            decimator.Add(*point);
        return count;
    }
    // Without a prefetch, each range costs one statement in the same order.
    const PgRows rows =
        db_.ExecBinary("SELECT id, utc_time, time_source, " + column_ +
                           " FROM beacon WHERE kind = $1 AND utc_time >= $2 AND utc_time < $3 "
                           "ORDER BY utc_time, id",
                       {PgValue(static_cast<std::int64_t>(Kind())), PgValue(from), PgValue(to)});
    for (int r = 0; r < rows.Count(); ++r)
        decimator.Add(PointOf(rows, r));
    return rows.Count();
}

// All in one statement: one round trip to the server instead of one per kept beacon.
void PgChartQuery::ReadKept(const std::vector<ChartPoint*>& unread) {
    std::vector<std::int64_t> ids;
    // Several kept points may share one id, so one returned row fills them all; a point whose id
    // has no row stays unread.
    std::map<std::int64_t, std::vector<ChartPoint*>> byId;
    for (ChartPoint* point : unread) {
        ids.push_back(point->mark.id);
        byId[point->mark.id].push_back(point);
    }
    const PgRows rows =
        db_.ExecBinary("SELECT b.id, b.utc_time, b.time_source, b." + column_ +
                           " FROM unnest($1::bigint[]) AS k (id) JOIN beacon b ON b.id = k.id",
                       {PgValue::Array(ids)});
    for (int r = 0; r < rows.Count(); ++r) {
        for (ChartPoint* point : byId[rows.Int(r, 0)]) {
            point->mark.time = rows.Int(r, 1);
            point->source = SourceOf(rows.Int(r, 2));
            point->value = rows.Real(r, 3);
            point->read = true;
        }
    }
}

void PgChartQuery::ReadReceptions(std::vector<ChartPoint>& kept) {
    std::vector<std::int64_t> ids;
    ids.reserve(kept.size());
    for (const ChartPoint& point : kept)
        ids.push_back(point.mark.id);
    const std::vector<int> counts = CountReceptions(db_, ids);
    // Counts are assigned by position, so CountReceptions must return one per id, in the order of
    // ids.
    for (std::size_t i = 0; i < kept.size(); ++i)
        kept[i].receptions = counts[i];
}

} // namespace velkor
