#pragma once

#include "archive/ChartSeries.h"
#include "archive/ColumnDecimator.h"
#include "model/ChannelCatalogue.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <vector>

namespace velkor {

// One chart of one channel read through the chart buckets, with the answer that reading
// every beacon of the range and MinMaxDecimate give (TelemetryArchive::QueryChart).
//
// When the range holds far more beacons than the chart has columns, a bucket whose beacons
// all lie in the range and in one column stands in for them: its first, lowest, highest and
// last beacon are what MinMaxDecimate keeps of them. A bucket that a column's edge or the
// range's edge cuts is read beacon by beacon. The kept beacons are then read by their ids
// for their time, time source and receptions, which duplicates change without touching the
// buckets. A range of few beacons is read beacon by beacon. Everything is read in one read
// transaction, so an import committing meanwhile is seen whole or not at all.
class SqliteChartQuery {
public:
    // Beacons per column from which the buckets are read.
    static constexpr std::int64_t kBeaconsPerColumnForBuckets = 16;

    // Whether the request is one this query answers: a channel, a range and columns.
    static bool Handles(const ChartRequest& request);

    // The archive must keep chart buckets.
    SqliteChartQuery(SQLite::Database& db, const ChartRequest& request);

    // Throws SQLite::Exception.
    ChartSeries Run();

private:
    struct Bucket {
        std::int64_t number;
        std::int64_t beacons;
        ChartMark first;
        ChartMark last;
        ChartExtreme low;
        ChartExtreme high;
    };

    std::vector<Bucket> ReadBuckets();
    // Lets each bucket inside one column stand in for its beacons, reads the others' beacons;
    // gives the beacons in range.
    std::int64_t Decimate(const std::vector<Bucket>& buckets, ColumnDecimator& decimator);
    // The kept beacons in chart order, each read whole.
    ChartSeries Answer(std::vector<ChartPoint> kept, std::int64_t inRange);
    // Every beacon of [from, to) into the decimator; gives how many.
    std::int64_t ReadBeacons(std::int64_t from, std::int64_t to, ColumnDecimator& decimator);
    void ReadBeacon(ChartPoint& point);

    SQLite::Database& db_;
    ChartRequest request_;
    RecordKind kind_;
    SQLite::Statement beacons_; // of a range, in chart order
    SQLite::Statement beacon_;  // by id
};

} // namespace velkor
