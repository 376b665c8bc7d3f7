#pragma once

#include "archive/ChartBucket.h"
#include "archive/ChartSeries.h"
#include "archive/ColumnDecimator.h"
#include "model/ChannelCatalogue.h"

#include <cstdint>
#include <vector>

namespace velkor {

// One chart of one channel read through the chart buckets, with the answer that reading
// every beacon of the range and MinMaxDecimate give (TelemetryArchive::QueryChart). Each
// store reads its own buckets and beacons; the choice of what to read is made here.
//
// When the range holds far more beacons than the chart has columns, a bucket whose beacons
// all lie in the range and in one column stands in for them: its first, lowest, highest and
// last beacon are what MinMaxDecimate keeps of them. A bucket that a column's edge or the
// range's edge cuts is read beacon by beacon. The kept beacons are then read by their ids
// for their time, time source and receptions, which duplicates change without touching the
// buckets. A range of few beacons is read beacon by beacon. The store reads everything in
// one read transaction, so an import committing meanwhile is seen whole or not at all.
class BucketChartQuery {
public:
    // Beacons per column from which the buckets are read.
    static constexpr std::int64_t kBeaconsPerColumnForBuckets = 16;

    // Whether the request is one this query answers: a channel, a range and columns.
    static bool Handles(const ChartRequest& request);

    virtual ~BucketChartQuery() = default;

    // Throws what the store throws.
    ChartSeries Run();

protected:
    struct Bucket {
        std::int64_t number;
        std::int64_t beacons;
        ChartMark first;
        ChartMark last;
        ChartExtreme low;
        ChartExtreme high;
    };

    struct TimeRange {
        std::int64_t from;
        std::int64_t to;
    };

    explicit BucketChartQuery(const ChartRequest& request);

    // The ranges that ReadBeacons is asked for next, in order, for a store that reads them
    // better at once.
    virtual void Prefetch(const std::vector<TimeRange>& ranges) { (void)ranges; }

    // The buckets of the request's kind numbered first..last, in order, with the request's
    // channel's extremes.
    virtual std::vector<Bucket> ReadBuckets(std::int64_t first, std::int64_t last) = 0;
    // Every beacon of [from, to) into the decimator, in chart order, each read whole; gives how many.
    virtual std::int64_t ReadBeacons(std::int64_t from, std::int64_t to, ColumnDecimator& decimator) = 0;
    // The kept beacons known from a bucket, each read whole by its id.
    virtual void ReadKept(const std::vector<ChartPoint*>& unread) = 0;
    // The receptions of every kept beacon, for a store that reads them apart from the beacons
    // and only for those a chart keeps: until then, they are 0.
    virtual void ReadReceptions(std::vector<ChartPoint>& kept) { (void)kept; }

    const ChartRequest& Request() const { return request_; }
    RecordKind Kind() const { return kind_; }

    static BeaconTimeSource SourceOf(std::int64_t stored) {
        return stored == 0 ? BeaconTimeSource::Reception : BeaconTimeSource::ObcClock;
    }

private:
    // The part of a bucket inside the request's range.
    TimeRange CutRange(const Bucket& bucket) const;
    // Lets each bucket inside one column stand in for its beacons, reads the others' beacons;
    // gives the beacons in range.
    std::int64_t Decimate(const std::vector<Bucket>& buckets, ColumnDecimator& decimator);
    // The kept beacons in chart order, each read whole.
    ChartSeries Answer(std::vector<ChartPoint> kept, std::int64_t inRange);

    ChartRequest request_;
    RecordKind kind_;
};

} // namespace velkor
