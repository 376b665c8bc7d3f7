#pragma once

#include "archive/BucketChartQuery.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velkor {

class PgConnection;

// A chart read through the chart buckets of a PostgreSQL archive, in one read-only
// transaction of one snapshot. Throws PgFailure.
class PgChartQuery : public BucketChartQuery {
public:
    PgChartQuery(PgConnection& db, const ChartRequest& request);

    ChartSeries Run();

private:
    std::vector<Bucket> ReadBuckets(std::int64_t first, std::int64_t last) override;
    // The beacons of every cut bucket in one statement: one round trip instead of one per
    // column edge.
    void Prefetch(const std::vector<TimeRange>& ranges) override;
    std::int64_t ReadBeacons(std::int64_t from, std::int64_t to, ColumnDecimator& decimator) override;
    void ReadKept(const std::vector<ChartPoint*>& unread) override;
    // Counted for the kept beacons only: a chart keeps a few thousand of a range's millions.
    void ReadReceptions(std::vector<ChartPoint>& kept) override;

    PgConnection& db_;
    std::string column_;
    std::vector<ChartPoint> prefetched_; // in chart order
    bool havePrefetched_ = false;
};

} // namespace velkor
