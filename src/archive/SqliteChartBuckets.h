#pragma once

#include "archive/ChartBucket.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace velkor {

// The chart buckets of both kinds in their tables (chart_bucket0, chart_bucket1: one row per
// minute that holds beacons), kept up to date by the import in the same transaction as the
// beacons. A batch tells what it did to the beacons; Flush then writes each touched bucket
// once: a bucket that only gained beacons after its last one is extended as it is, one that
// gained a beacon in its middle, or whose beacon moved to an earlier time, is summed up again
// from its beacons. Throws SQLite::Exception; the caller holds the transaction.
class SqliteChartBuckets {
public:
    explicit SqliteChartBuckets(SQLite::Database& db);

    // The CREATE TABLE statement of a kind's buckets.
    static std::string TableSql(RecordKind kind);
    static std::string Table(RecordKind kind) {
        return "chart_bucket" + std::to_string(static_cast<int>(kind));
    }
    // The columns of a channel's extremes: "c3_low", "c3_low_at" (its beacon's id less the
    // bucket's first id, a small number), "c3_high", "c3_high_at".
    static std::string ExtremeColumns(int channel);
    // Fills a kind's bucket table from every beacon of the kind: for an archive made before
    // the buckets were kept.
    void SumUpAll(RecordKind kind);

    // A new beacon, with the values of its kind's channels.
    void Added(RecordKind kind, ChartMark mark, std::span<const double> values);
    // A beacon whose time moved.
    void Moved(RecordKind kind, std::int64_t from, std::int64_t to);
    // Writes every bucket the batch touched.
    void Flush();

private:
    struct Pending {
        ChartBucket bucket;
        bool sumUp = false;
    };
    using Key = std::pair<int, std::int64_t>; // kind, bucket number

    Pending& Touch(RecordKind kind, std::int64_t number, bool load);
    std::optional<ChartBucket> Load(RecordKind kind, std::int64_t number);
    ChartBucket SumUp(RecordKind kind, std::int64_t number);
    void Save(RecordKind kind, std::int64_t number, const ChartBucket& bucket);

    SQLite::Database& db_;
    std::array<SQLite::Statement, 2> load_; // by RecordKind
    std::array<SQLite::Statement, 2> save_;
    std::array<SQLite::Statement, 2> remove_;
    std::array<SQLite::Statement, 2> beacons_;
    std::map<Key, Pending> pending_;
    Pending* recent_ = nullptr; // the last bucket touched: most beacons follow their neighbour
    Key recentKey_{-1, 0};
};

} // namespace velkor
