/*
 * Chooses how one channel's chart is read. Run reads the buckets spanning the range; when they
 * hold too few beacons for the columns it reads every beacon, otherwise Decimate lets whole
 * buckets stand in for their beacons and reads only cut ones. Answer then has the points known
 * only from buckets read, adds receptions and sorts by mark. The reading itself is left to a
 * store's subclass through the virtual read methods and Prefetch.
 */
#include "archive/BucketChartQuery.h"

#include <algorithm>

namespace velkor {
namespace {

// Far inside the 64-bit range, so that bucket numbers and column arithmetic cannot overflow.
constexpr std::int64_t kFarthestTime = std::int64_t{1} << 52;

// A beacon known from a bucket, to be read later if the chart keeps it.
ChartPoint Unread(ChartMark mark, double value) {
    ChartPoint point;
    point.mark = mark;
    point.value = value;
    return point;
}

} // namespace

bool BucketChartQuery::Handles(const ChartRequest& request) {
    return ChannelCatalogue::IsValid(request.channel) && request.columns > 0 && request.from < request.to &&
           request.from > -kFarthestTime && request.to < kFarthestTime;
}

BucketChartQuery::BucketChartQuery(const ChartRequest& request)
    : request_(request)
    , kind_(ChannelCatalogue::TableOf(request.channel)) {}

ChartSeries BucketChartQuery::Run() {
    // The bucket numbers of from and to - 1 cover the half-open range, but the edge buckets may
    // reach outside it, so around can exceed the range's count.
    const std::vector<Bucket> buckets =
        ReadBuckets(ChartBucket::Number(request_.from), ChartBucket::Number(request_.to - 1));
    std::int64_t around = 0; // the range's beacons, and those of its two edge buckets
    for (const Bucket& bucket : buckets)
        around += bucket.beacons;
    ColumnDecimator decimator(request_.from, request_.to, request_.columns);
    // For example, 100 columns set the threshold at 1600 beacons: below it every beacon is read,
    // at or above it the buckets are used.
    const std::int64_t inRange = around < kBeaconsPerColumnForBuckets * request_.columns
                                     ? ReadBeacons(request_.from, request_.to, decimator)
                                     : Decimate(buckets, decimator);
    return Answer(decimator.Finish(), inRange);
}

std::int64_t BucketChartQuery::Decimate(const std::vector<Bucket>& buckets, ColumnDecimator& decimator) {
    std::vector<bool> whole(buckets.size());
    std::vector<TimeRange> cut;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        const Bucket& bucket = buckets[i];
        // A bucket stands in only when its first and last beacons lie in the range and in one
        // column; the others are collected first so that Prefetch sees every cut range, in order,
        // before any is read.
        whole[i] = bucket.first.time >= request_.from && bucket.last.time < request_.to &&
                   decimator.Column(bucket.first.time) == decimator.Column(bucket.last.time);
        if (!whole[i])
            cut.push_back(CutRange(bucket));
    }
    Prefetch(cut);
    std::int64_t inRange = 0;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        const Bucket& bucket = buckets[i];
        if (whole[i]) {
            // The extremes are known only by id and value and the ends only by mark, so all four
            // go in unread for ReadKept to fill in if the decimator keeps them.
            decimator.AddRun(Unread(bucket.first, 0), Unread({bucket.low.id, 0}, bucket.low.value),
                             Unread({bucket.high.id, 0}, bucket.high.value), Unread(bucket.last, 0));
            inRange += bucket.beacons;
        } else {
            const TimeRange range = CutRange(bucket);
            inRange += ReadBeacons(range.from, range.to, decimator);
        }
    }
    return inRange;
}

BucketChartQuery::TimeRange BucketChartQuery::CutRange(const Bucket& bucket) const {
    // Clips the bucket's span, from its start to the next bucket's start, to the request's range.
    return {std::max(request_.from, ChartBucket::Start(bucket.number)),
            std::min(request_.to, ChartBucket::Start(bucket.number + 1))};
}

ChartSeries BucketChartQuery::Answer(std::vector<ChartPoint> kept, std::int64_t inRange) {
    std::vector<ChartPoint*> unread;
    for (ChartPoint& point : kept) {
        // Only points a bucket stood in for are still unread, and the read is skipped when there
        // are none.
        if (!point.read)
            unread.push_back(&point);
    }
    if (!unread.empty())
        ReadKept(unread);
    ReadReceptions(kept);
    // Sorting comes after ReadKept, since the bucket points' marks are only complete once they are
    // read by id.
    std::sort(kept.begin(), kept.end(),
              [](const ChartPoint& a, const ChartPoint& b) { return a.mark < b.mark; });
    ChartSeries chart;
    // This counts every beacon in the range, not just the kept points.
    chart.beaconsInRange = inRange;
    for (const ChartPoint& point : kept) {
        chart.times.push_back(point.mark.time);
        chart.values.push_back(point.value);
        chart.timeSources.push_back(point.source);
        chart.receptions.push_back(point.receptions);
    }
    return chart;
}

} // namespace velkor
