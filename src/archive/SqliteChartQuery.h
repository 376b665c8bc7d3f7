#pragma once

#include "archive/BucketChartQuery.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <vector>

namespace velkor {

// A chart read through the chart buckets of an SQLite archive, in one read transaction
// (a savepoint, so that it also nests in one). Throws SQLite::Exception.
class SqliteChartQuery : public BucketChartQuery {
public:
    // The archive must keep chart buckets.
    SqliteChartQuery(SQLite::Database& db, const ChartRequest& request);

    ChartSeries Run();

private:
    std::vector<Bucket> ReadBuckets(std::int64_t first, std::int64_t last) override;
    std::int64_t ReadBeacons(std::int64_t from, std::int64_t to, ColumnDecimator& decimator) override;
    void ReadKept(const std::vector<ChartPoint*>& unread) override;

    SQLite::Database& db_;
    SQLite::Statement beacons_; // of a range, in chart order
    SQLite::Statement beacon_;  // by id
};

} // namespace velkor
