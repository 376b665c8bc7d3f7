#include "archive/SqliteChartQuery.h"

#include "archive/SqliteChartBuckets.h"
#include "archive/SqliteSchema.h"

#include <algorithm>
#include <limits>

namespace velkor {
namespace {

// Far inside the 64-bit range, so that bucket numbers and column arithmetic cannot overflow.
constexpr std::int64_t kFarthestTime = std::int64_t{1} << 52;

// A read transaction that a savepoint opens when none is open, so that it also nests in one.
class ReadSnapshot {
public:
    explicit ReadSnapshot(SQLite::Database& db)
        : db_(db) {
        db_.exec("SAVEPOINT chart_query");
    }
    ~ReadSnapshot() { db_.tryExec("RELEASE chart_query"); }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    SQLite::Database& db_;
};

// A beacon known from a bucket, to be read later if the chart keeps it.
ChartPoint Unread(ChartMark mark, double value) {
    ChartPoint point;
    point.mark = mark;
    point.value = value;
    return point;
}

BeaconTimeSource SourceOf(int stored) {
    return stored == 0 ? BeaconTimeSource::Reception : BeaconTimeSource::ObcClock;
}

} // namespace

bool SqliteChartQuery::Handles(const ChartRequest& request) {
    return ChannelCatalogue::IsValid(request.channel) && request.columns > 0 && request.from < request.to &&
           request.from > -kFarthestTime && request.to < kFarthestTime;
}

// The time index gives the beacons of a range in chart order without sorting.
SqliteChartQuery::SqliteChartQuery(SQLite::Database& db, const ChartRequest& request)
    : db_(db)
    , request_(request)
    , kind_(ChannelCatalogue::TableOf(request.channel))
    , beacons_(db,
               "SELECT id, utc_time, time_source, receptions, " +
                   SqliteSchema::ChannelColumn(request.channel) +
                   " FROM beacon WHERE kind = ?1 AND utc_time >= ?2 AND utc_time < ?3 ORDER BY utc_time, id")
    , beacon_(db, "SELECT utc_time, time_source, receptions, " +
                      SqliteSchema::ChannelColumn(request.channel) + " FROM beacon WHERE id = ?1") {
    beacons_.bind(1, static_cast<int>(kind_));
}

ChartSeries SqliteChartQuery::Run() {
    ReadSnapshot snapshot(db_);
    const std::vector<Bucket> buckets = ReadBuckets();
    std::int64_t around = 0; // the range's beacons, and those of its two edge buckets
    for (const Bucket& bucket : buckets)
        around += bucket.beacons;
    ColumnDecimator decimator(request_.from, request_.to, request_.columns);
    const std::int64_t inRange = around < kBeaconsPerColumnForBuckets * request_.columns
                                     ? ReadBeacons(request_.from, request_.to, decimator)
                                     : Decimate(buckets, decimator);
    return Answer(decimator.Finish(), inRange);
}

std::int64_t SqliteChartQuery::Decimate(const std::vector<Bucket>& buckets, ColumnDecimator& decimator) {
    std::int64_t inRange = 0;
    for (const Bucket& bucket : buckets) {
        const bool whole = bucket.first.time >= request_.from && bucket.last.time < request_.to &&
                           decimator.Column(bucket.first.time) == decimator.Column(bucket.last.time);
        if (whole) {
            decimator.AddRun(Unread(bucket.first, 0), Unread({bucket.low.id, 0}, bucket.low.value),
                             Unread({bucket.high.id, 0}, bucket.high.value), Unread(bucket.last, 0));
            inRange += bucket.beacons;
        } else {
            inRange += ReadBeacons(std::max(request_.from, ChartBucket::Start(bucket.number)),
                                   std::min(request_.to, ChartBucket::Start(bucket.number + 1)), decimator);
        }
    }
    return inRange;
}

ChartSeries SqliteChartQuery::Answer(std::vector<ChartPoint> kept, std::int64_t inRange) {
    for (ChartPoint& point : kept) {
        if (!point.read)
            ReadBeacon(point);
    }
    std::sort(kept.begin(), kept.end(),
              [](const ChartPoint& a, const ChartPoint& b) { return a.mark < b.mark; });
    ChartSeries chart;
    chart.beaconsInRange = inRange;
    for (const ChartPoint& point : kept) {
        chart.times.push_back(point.mark.time);
        chart.values.push_back(point.value);
        chart.timeSources.push_back(point.source);
        chart.receptions.push_back(point.receptions);
    }
    return chart;
}

std::vector<SqliteChartQuery::Bucket> SqliteChartQuery::ReadBuckets() {
    const std::string extremes = SqliteChartBuckets::ExtremeColumns(request_.channel);
    SQLite::Statement query(db_, "SELECT bucket, beacons, first_id, first_time, last_id, last_time, " +
                                     extremes + " FROM " + SqliteChartBuckets::Table(kind_) +
                                     " WHERE bucket >= ?1 AND bucket <= ?2 ORDER BY bucket");
    query.bind(1, static_cast<std::int64_t>(ChartBucket::Number(request_.from)));
    query.bind(2, static_cast<std::int64_t>(ChartBucket::Number(request_.to - 1)));
    std::vector<Bucket> buckets;
    while (query.executeStep()) {
        Bucket bucket;
        bucket.number = query.getColumn(0).getInt64();
        bucket.beacons = query.getColumn(1).getInt64();
        bucket.first = {query.getColumn(2).getInt64(), query.getColumn(3).getInt64()};
        bucket.last = {query.getColumn(4).getInt64(), query.getColumn(5).getInt64()};
        bucket.low = {query.getColumn(6).getDouble(), bucket.first.id + query.getColumn(7).getInt64()};
        bucket.high = {query.getColumn(8).getDouble(), bucket.first.id + query.getColumn(9).getInt64()};
        buckets.push_back(bucket);
    }
    return buckets;
}

std::int64_t SqliteChartQuery::ReadBeacons(std::int64_t from, std::int64_t to, ColumnDecimator& decimator) {
    SQLite::Statement& query = beacons_;
    query.reset();
    query.bind(2, static_cast<std::int64_t>(from));
    query.bind(3, static_cast<std::int64_t>(to));
    std::int64_t count = 0;
    ChartPoint point;
    point.read = true;
    while (query.executeStep()) {
        point.mark = {query.getColumn(0).getInt64(), query.getColumn(1).getInt64()};
        point.source = SourceOf(query.getColumn(2).getInt());
        point.receptions = query.getColumn(3).getInt();
        point.value = query.getColumn(4).getDouble();
        decimator.Add(point);
        ++count;
    }
    query.reset();
    return count;
}

void SqliteChartQuery::ReadBeacon(ChartPoint& point) {
    SQLite::Statement& query = beacon_;
    query.reset();
    query.bind(1, static_cast<std::int64_t>(point.mark.id));
    if (!query.executeStep())
        return;
    point.mark.time = query.getColumn(0).getInt64();
    point.source = SourceOf(query.getColumn(1).getInt());
    point.receptions = query.getColumn(2).getInt();
    point.value = query.getColumn(3).getDouble();
    point.read = true;
    query.reset();
}

} // namespace velkor
