#include "archive/PgChartBuckets.h"

#include "archive/PgConnection.h"
#include "archive/PgCopyBinary.h"
#include "archive/SqliteChartBuckets.h"
#include "archive/SqliteSchema.h"

#include <algorithm>

namespace velkor {
namespace {

// The advisory lock of a kind's buckets: this program's number plus the kind.
constexpr std::int64_t kKindLock = 0x564B241000;

std::string ChannelColumns(RecordKind kind) {
    std::string columns;
    const int first = ChartBucket::FirstChannel(kind);
    for (int channel = first; channel < first + ChartBucket::ChannelCount(kind); ++channel)
        columns += ", " + SqliteSchema::ChannelColumn(channel);
    return columns;
}

std::string ExtremeColumns(RecordKind kind) {
    std::string columns;
    const int first = ChartBucket::FirstChannel(kind);
    for (int channel = first; channel < first + ChartBucket::ChannelCount(kind); ++channel)
        columns += ", " + SqliteChartBuckets::ExtremeColumns(channel);
    return columns;
}

std::string UpdateList(RecordKind kind) {
    std::string list =
        "beacons = EXCLUDED.beacons, first_id = EXCLUDED.first_id, first_time = EXCLUDED.first_time, "
        "last_id = EXCLUDED.last_id, last_time = EXCLUDED.last_time";
    const int first = ChartBucket::FirstChannel(kind);
    for (int channel = first; channel < first + ChartBucket::ChannelCount(kind); ++channel) {
        const std::string c = SqliteSchema::ChannelColumn(channel);
        for (const char* part : {"_low", "_low_at", "_high", "_high_at"})
            list += ", " + c + part + " = EXCLUDED." + c + part;
    }
    return list;
}

std::string Table(RecordKind kind) {
    return SqliteChartBuckets::Table(kind);
}

std::string Incoming(RecordKind kind) {
    return "incoming_" + Table(kind);
}

} // namespace

PgChartBuckets::PgChartBuckets(PgConnection& db)
    : db_(db) {
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
        db_.Exec("CREATE TEMP TABLE IF NOT EXISTS " + Incoming(kind) + " (LIKE " + Table(kind) +
                 ") ON COMMIT DELETE ROWS");
}

void PgChartBuckets::Added(RecordKind kind, ChartMark mark, std::span<const double> values) {
    pending_[{static_cast<int>(kind), ChartBucket::Number(mark.time)}].added.push_back(
        {mark, std::vector<double>(values.begin(), values.end())});
}

void PgChartBuckets::Moved(RecordKind kind, std::int64_t from, std::int64_t to) {
    pending_[{static_cast<int>(kind), ChartBucket::Number(from)}].sumUp = true;
    pending_[{static_cast<int>(kind), ChartBucket::Number(to)}].sumUp = true;
}

void PgChartBuckets::Flush() {
    if (pending_.empty())
        return;
    Lock();
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
        FlushKind(kind);
    pending_.clear();
}

// One lock for each kind the batch touches, in kind order. A lock for each bucket would let
// writers of far-apart times write their buckets at the same moment, but every advisory lock
// takes an entry of the server's lock table, which has room for max_locks_per_transaction
// times max_connections of them in all, and a batch of a beacon a minute touches tens of
// thousands of buckets: such a batch alone ran the server out of them.
void PgChartBuckets::Lock() {
    std::vector<std::int64_t> keys;
    for (const auto& [key, pending] : pending_) {
        if (keys.empty() || keys.back() != kKindLock + key.first)
            keys.push_back(kKindLock + key.first);
    }
    db_.Exec("SELECT count(pg_advisory_xact_lock(k)) FROM (SELECT k FROM unnest($1::bigint[]) "
             "WITH ORDINALITY AS t (k, n) ORDER BY n) AS ordered",
             {PgValue::Array(keys)});
}

void PgChartBuckets::FlushKind(RecordKind kind) {
    std::vector<std::int64_t> numbers;
    for (const auto& [key, pending] : pending_) {
        if (key.first == static_cast<int>(kind))
            numbers.push_back(key.second);
    }
    if (numbers.empty())
        return;
    Buckets buckets = Load(kind, numbers);
    std::vector<std::int64_t> sumUp;
    for (auto& [key, pending] : pending_) {
        if (key.first != static_cast<int>(kind))
            continue;
        std::sort(pending.added.begin(), pending.added.end(),
                  [](const NewBeacon& a, const NewBeacon& b) { return a.mark < b.mark; });
        ChartBucket& bucket = buckets[key.second];
        bool appended = !pending.sumUp;
        for (std::size_t i = 0; appended && i < pending.added.size(); ++i)
            appended = bucket.Append(pending.added[i].mark, pending.added[i].values);
        if (!appended)
            sumUp.push_back(key.second);
    }
    std::vector<std::int64_t> emptied;
    if (!sumUp.empty()) {
        Buckets summed = SumUp(kind, sumUp);
        for (const std::int64_t number : sumUp) {
            const auto found = summed.find(number);
            if (found == summed.end()) {
                buckets.erase(number);
                emptied.push_back(number);
            } else {
                buckets[number] = std::move(found->second);
            }
        }
    }
    Save(kind, buckets, emptied);
}

PgChartBuckets::Buckets PgChartBuckets::Load(RecordKind kind, const std::vector<std::int64_t>& numbers) {
    const PgRows rows =
        db_.Exec("SELECT bucket, beacons, first_id, first_time, last_id, last_time" + ExtremeColumns(kind) +
                     " FROM " + Table(kind) + " WHERE bucket = ANY($1::bigint[])",
                 {PgValue::Array(numbers)});
    Buckets buckets;
    const auto channels = static_cast<std::size_t>(ChartBucket::ChannelCount(kind));
    for (int r = 0; r < rows.Count(); ++r) {
        ChartBucket& bucket = buckets[rows.Int(r, 0)];
        bucket.beacons = rows.Int(r, 1);
        bucket.first = {rows.Int(r, 2), rows.Int(r, 3)};
        bucket.last = {rows.Int(r, 4), rows.Int(r, 5)};
        bucket.lows.resize(channels);
        bucket.highs.resize(channels);
        for (std::size_t c = 0; c < channels; ++c) {
            const int column = 6 + 4 * static_cast<int>(c);
            bucket.lows[c] = {rows.Real(r, column), bucket.first.id + rows.Int(r, column + 1)};
            bucket.highs[c] = {rows.Real(r, column + 2), bucket.first.id + rows.Int(r, column + 3)};
        }
    }
    return buckets;
}

// The beacons of the buckets, every writer's committed ones and this batch's, in chart order.
// Read one run of consecutive buckets at a time, down the time index: the buckets to sum up
// are a few among thousands, and all the beacons between the first and the last of them
// would be most of the archive's.
PgChartBuckets::Buckets PgChartBuckets::SumUp(RecordKind kind, std::vector<std::int64_t> numbers) {
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::int64_t> froms, tos;
    for (const std::int64_t number : numbers) {
        if (tos.empty() || tos.back() != ChartBucket::Start(number)) {
            froms.push_back(ChartBucket::Start(number));
            tos.push_back(ChartBucket::Start(number + 1));
        } else {
            tos.back() = ChartBucket::Start(number + 1);
        }
    }
    const PgRows rows = db_.ExecBinary(
        "SELECT b.* FROM unnest($2::bigint[], $3::bigint[]) AS r (f, t) CROSS JOIN LATERAL (SELECT id, "
        "utc_time" +
            ChannelColumns(kind) +
            " FROM beacon WHERE kind = $1 AND utc_time >= r.f AND utc_time < r.t OFFSET 0) AS b ORDER BY "
            "utc_time, id",
        {PgValue(static_cast<std::int64_t>(kind)), PgValue::Array(froms), PgValue::Array(tos)});
    Buckets buckets;
    std::vector<double> values(static_cast<std::size_t>(ChartBucket::ChannelCount(kind)));
    for (int r = 0; r < rows.Count(); ++r) {
        for (std::size_t c = 0; c < values.size(); ++c)
            values[c] = rows.Real(r, 2 + static_cast<int>(c));
        const ChartMark mark{rows.Int(r, 0), rows.Int(r, 1)};
        buckets[ChartBucket::Number(mark.time)].Append(mark, values);
    }
    return buckets;
}

// All of a kind's buckets in one COPY and one statement; the COPY in binary, as a batch's
// thousands of buckets of tens of doubles each are costly to write out and read back as text.
void PgChartBuckets::Save(RecordKind kind, const Buckets& buckets, const std::vector<std::int64_t>& emptied) {
    if (!emptied.empty())
        db_.Exec("DELETE FROM " + Table(kind) + " WHERE bucket = ANY($1::bigint[])",
                 {PgValue::Array(emptied)});
    if (buckets.empty())
        return;
    std::string buffer;
    PgCopyBinary copy(buffer);
    for (const auto& [number, bucket] : buckets) {
        copy.Row(6 + 4 * static_cast<int>(bucket.lows.size()));
        copy.Int64(number).Int64(bucket.beacons).Int64(bucket.first.id).Int64(bucket.first.time);
        copy.Int64(bucket.last.id).Int64(bucket.last.time);
        for (std::size_t c = 0; c < bucket.lows.size(); ++c) {
            copy.Real(bucket.lows[c].value).Int64(bucket.lows[c].id - bucket.first.id);
            copy.Real(bucket.highs[c].value).Int64(bucket.highs[c].id - bucket.first.id);
        }
    }
    db_.Copy("COPY " + Incoming(kind) + " FROM STDIN (FORMAT binary)", copy.Finish());
    db_.Exec("INSERT INTO " + Table(kind) + " SELECT * FROM " + Incoming(kind) +
             " ON CONFLICT (bucket) DO UPDATE SET " + UpdateList(kind));
    db_.Exec("TRUNCATE " + Incoming(kind));
}

} // namespace velkor
