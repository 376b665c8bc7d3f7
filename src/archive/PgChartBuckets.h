#pragma once

#include "archive/ChartBucket.h"

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace velkor {

class PgConnection;

// The chart buckets of a PostgreSQL archive, kept up to date by each batch in its own
// transaction, as the SQLite file's are. Several writers may touch one bucket at the same
// moment, so the buckets of each kind the batch touched are locked (an advisory lock of the
// transaction for the kind, taken in kind order so that two writers never wait for each
// other in a circle) and read again under the lock: a bucket that only gains beacons after its last one is
// extended, any other is summed up again from its beacons, which then include every other writer's committed
// ones. Throws PgFailure; the caller holds the transaction.
class PgChartBuckets {
public:
    explicit PgChartBuckets(PgConnection& db);

    // A new beacon, with the values of its kind's channels.
    void Added(RecordKind kind, ChartMark mark, std::span<const double> values);
    // A beacon whose time moved.
    void Moved(RecordKind kind, std::int64_t from, std::int64_t to);
    // Writes every bucket the batch touched.
    void Flush();
    // Forgets what a batch that was rolled back touched.
    void Clear() { pending_.clear(); }

private:
    struct NewBeacon {
        ChartMark mark;
        std::vector<double> values;
    };
    struct Pending {
        std::vector<NewBeacon> added;
        bool sumUp = false;
    };
    using Key = std::pair<int, std::int64_t>; // kind, bucket number
    using Buckets = std::map<std::int64_t, ChartBucket>;

    void Lock();
    Buckets Load(RecordKind kind, const std::vector<std::int64_t>& numbers);
    Buckets SumUp(RecordKind kind, std::vector<std::int64_t> numbers);
    void Save(RecordKind kind, const Buckets& buckets, const std::vector<std::int64_t>& emptied);
    void FlushKind(RecordKind kind);

    PgConnection& db_;
    std::map<Key, Pending> pending_;
};

} // namespace velkor
