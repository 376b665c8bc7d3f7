#pragma once

#include "archive/ChartBucket.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velkor {

class PgConnection;

// The chart buckets of a PostgreSQL archive, kept up to date by each batch in its own
// transaction: a bucket that only gains beacons after its last one is extended, one that
// gains beacons among its own (another station's passes over the same minutes) has them
// merged in, and one whose beacons moved is summed up again from its beacons, every other
// writer's committed ones among them. Several writers may touch one bucket at the same moment, so each kind's
// buckets are written under an advisory lock of the transaction (taken in kind order, so that
// two writers never wait for each other in a circle), and only as they were read: the work is
// done before the lock, and done again under it for the buckets another writer changed
// meanwhile. Throws PgFailure; the caller holds the transaction.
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
    using Versions = std::map<std::int64_t, std::string>; // bucket number, its row's version
    // Buckets of a kind, made ready in the incoming table.
    struct Written {
        Versions versions;                 // of those stored, as they were read
        std::vector<std::int64_t> emptied; // left without beacons
        std::vector<std::int64_t> copied;  // in the incoming table

        // Takes those buckets as done again.
        void Replace(const std::vector<std::int64_t>& numbers, Written again);
    };

    static std::vector<std::int64_t> Changed(const Versions& read, const Versions& stored);
    std::vector<RecordKind> PendingKinds() const;
    std::vector<std::int64_t> Touched(RecordKind kind) const;
    void Lock();
    Written Prepare(RecordKind kind, const std::vector<std::int64_t>& numbers);
    // Merges each bucket of fresh (numbered as in buckets) into its bucket, or adds its
    // number to sumUp.
    void Merge(RecordKind kind, const Buckets& fresh, Buckets& buckets, std::vector<std::int64_t>& sumUp);
    Versions StoredVersions(RecordKind kind, const std::vector<std::int64_t>& numbers);
    Buckets Load(RecordKind kind, const std::vector<std::int64_t>& numbers, Versions& versions);
    Buckets SumUp(RecordKind kind, std::vector<std::int64_t> numbers);
    void Copy(RecordKind kind, const Buckets& buckets);
    void Save(RecordKind kind, const Written& written);

    PgConnection& db_;
    std::map<Key, Pending> pending_;
};

} // namespace velkor
