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

// A bucket row's version as text.
constexpr const char* kVersion = "xmin::text || ' ' || ctid::text";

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

// The buckets are read, summed up and copied before the lock is taken, since several writers
// flushing at once would otherwise spend that time waiting for each other. Under the lock
// they are looked at again, and those that another writer changed, made or emptied since
// they were read are done again.
void PgChartBuckets::Flush() {
    if (pending_.empty())
        return;
    std::map<int, Written> written;
    for (const RecordKind kind : PendingKinds())
        written[static_cast<int>(kind)] = Prepare(kind, Touched(kind));
    Lock();
    for (auto& [number, done] : written) {
        const auto kind = static_cast<RecordKind>(number);
        const std::vector<std::int64_t> changed = Changed(done.versions, StoredVersions(kind, Touched(kind)));
        if (!changed.empty()) {
            db_.Exec("DELETE FROM " + Incoming(kind) + " WHERE bucket = ANY($1::bigint[])",
                     {PgValue::Array(changed)});
            done.Replace(changed, Prepare(kind, changed));
        }
    }
    for (const auto& [kind, done] : written)
        Save(static_cast<RecordKind>(kind), done);
    pending_.clear();
}

// The buckets that only one of the two holds, or that the two hold in other versions; in order.
std::vector<std::int64_t> PgChartBuckets::Changed(const Versions& read, const Versions& stored) {
    std::vector<std::int64_t> changed;
    for (const auto& [number, version] : read) {
        const auto found = stored.find(number);
        if (found == stored.end() || found->second != version)
            changed.push_back(number);
    }
    for (const auto& [number, version] : stored) {
        if (!read.contains(number))
            changed.push_back(number);
    }
    std::sort(changed.begin(), changed.end());
    return changed;
}

void PgChartBuckets::Written::Replace(const std::vector<std::int64_t>& numbers, Written again) {
    const auto doneAgain = [&](std::int64_t number) {
        return std::binary_search(numbers.begin(), numbers.end(), number);
    };
    std::erase_if(emptied, doneAgain);
    std::erase_if(copied, doneAgain);
    emptied.insert(emptied.end(), again.emptied.begin(), again.emptied.end());
    copied.insert(copied.end(), again.copied.begin(), again.copied.end());
}

std::vector<std::int64_t> PgChartBuckets::Touched(RecordKind kind) const {
    std::vector<std::int64_t> numbers;
    for (const auto& [key, pending] : pending_) {
        if (key.first == static_cast<int>(kind))
            numbers.push_back(key.second);
    }
    return numbers;
}

std::vector<RecordKind> PgChartBuckets::PendingKinds() const {
    std::vector<RecordKind> kinds;
    for (const auto& [key, pending] : pending_) {
        if (kinds.empty() || static_cast<int>(kinds.back()) != key.first)
            kinds.push_back(static_cast<RecordKind>(key.first));
    }
    return kinds;
}

// One lock for each kind the batch touches, in kind order. A lock for each bucket would let
// writers of far-apart times write their buckets at the same moment, but every advisory lock
// takes an entry of the server's lock table, which has room for max_locks_per_transaction
// times max_connections of them in all, and a batch of a beacon a minute touches tens of
// thousands of buckets: such a batch alone ran the server out of them.
void PgChartBuckets::Lock() {
    std::vector<std::int64_t> keys;
    for (const RecordKind kind : PendingKinds())
        keys.push_back(kKindLock + static_cast<int>(kind));
    db_.Exec("SELECT count(pg_advisory_xact_lock(k)) FROM (SELECT k FROM unnest($1::bigint[]) "
             "WITH ORDINALITY AS t (k, n) ORDER BY n) AS ordered",
             {PgValue::Array(keys)});
}

// Those of the kind's buckets as the batch leaves them, into the incoming table (numbers in
// order). A bucket whose new beacons all come after its last one is extended; one that they
// come among (another station's passes around the same minutes) takes them in with their
// extremes, a bucket of their own merged into it; only one whose beacons moved, or whose
// extremes cannot be merged, is summed up again from its beacons.
PgChartBuckets::Written PgChartBuckets::Prepare(RecordKind kind, const std::vector<std::int64_t>& numbers) {
    Written written;
    Buckets buckets = Load(kind, numbers, written.versions);
    std::vector<std::int64_t> sumUp;
    Buckets fresh; // the batch's beacons of each bucket they come among
    for (const std::int64_t number : numbers) {
        Pending& pending = pending_.at({static_cast<int>(kind), number});
        if (pending.sumUp) {
            sumUp.push_back(number);
            continue;
        }
        std::sort(pending.added.begin(), pending.added.end(),
                  [](const NewBeacon& a, const NewBeacon& b) { return a.mark < b.mark; });
        ChartBucket& bucket = buckets[number];
        ChartBucket& into =
            bucket.beacons == 0 || bucket.last < pending.added.front().mark ? bucket : fresh[number];
        for (const NewBeacon& beacon : pending.added)
            into.Append(beacon.mark, beacon.values);
    }
    Merge(kind, fresh, buckets, sumUp);
    if (!sumUp.empty()) {
        Buckets summed = SumUp(kind, sumUp);
        for (const std::int64_t number : sumUp) {
            const auto found = summed.find(number);
            if (found == summed.end()) {
                buckets.erase(number);
                written.emptied.push_back(number);
            } else {
                buckets[number] = std::move(found->second);
            }
        }
    }
    for (const auto& [number, bucket] : buckets)
        written.copied.push_back(number);
    if (!buckets.empty())
        Copy(kind, buckets);
    return written;
}

// The batch's new beacons give their own times; those of the stored extremes that tie are
// looked up in one statement. A bucket that cannot be merged (a NaN, or a beacon gone) is
// left to be summed up.
void PgChartBuckets::Merge(RecordKind kind, const Buckets& fresh, Buckets& buckets,
                           std::vector<std::int64_t>& sumUp) {
    std::map<std::int64_t, std::int64_t> times;
    std::map<std::int64_t, std::vector<std::int64_t>> ties; // the ids whose times each merge needs
    std::vector<std::int64_t> needed;
    for (const auto& [number, mine] : fresh) {
        for (const NewBeacon& beacon : pending_.at({static_cast<int>(kind), number}).added)
            times[beacon.mark.id] = beacon.mark.time;
        const std::vector<std::int64_t>& ids = ties[number] = buckets.at(number).NeededTimes(mine);
        for (const std::int64_t id : ids) {
            if (!times.contains(id))
                needed.push_back(id);
        }
    }
    if (!needed.empty()) {
        std::sort(needed.begin(), needed.end());
        needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
        const PgRows rows = db_.ExecBinary("SELECT id, utc_time FROM beacon WHERE id = ANY($1::bigint[])",
                                           {PgValue::Array(needed)});
        for (int r = 0; r < rows.Count(); ++r)
            times[rows.Int(r, 0)] = rows.Int(r, 1);
    }
    for (const auto& [number, mine] : fresh) {
        const std::vector<std::int64_t>& ids = ties.at(number);
        const bool known =
            std::all_of(ids.begin(), ids.end(), [&](std::int64_t id) { return times.contains(id); });
        if (!known || !buckets.at(number).Merge(mine, times))
            sumUp.push_back(number);
    }
}

PgChartBuckets::Versions PgChartBuckets::StoredVersions(RecordKind kind,
                                                        const std::vector<std::int64_t>& numbers) {
    const PgRows rows = db_.Exec(std::string("SELECT bucket, ") + kVersion + " FROM " + Table(kind) +
                                     " WHERE bucket = ANY($1::bigint[])",
                                 {PgValue::Array(numbers)});
    Versions versions;
    for (int r = 0; r < rows.Count(); ++r)
        versions[rows.Int(r, 0)] = rows.Text(r, 1);
    return versions;
}

// The stored buckets, and the version of each row (the transaction that wrote it, and its
// place), read in the same statement: a bucket another writer changed, made or emptied since
// shows as another version or another set.
PgChartBuckets::Buckets PgChartBuckets::Load(RecordKind kind, const std::vector<std::int64_t>& numbers,
                                             Versions& versions) {
    const PgRows rows =
        db_.Exec("SELECT bucket, beacons, first_id, first_time, last_id, last_time" + ExtremeColumns(kind) +
                     ", " + kVersion + " FROM " + Table(kind) + " WHERE bucket = ANY($1::bigint[])",
                 {PgValue::Array(numbers)});
    Buckets buckets;
    const auto channels = static_cast<std::size_t>(ChartBucket::ChannelCount(kind));
    versions.clear();
    for (int r = 0; r < rows.Count(); ++r) {
        versions[rows.Int(r, 0)] = rows.Text(r, 6 + 4 * static_cast<int>(channels));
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

// All of a kind's buckets in one COPY; in binary, as a batch's thousands of buckets of tens
// of doubles each are costly to write out and read back as text.
void PgChartBuckets::Copy(RecordKind kind, const Buckets& buckets) {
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
}

// One statement for all the kind's buckets. The incoming table empties itself at the commit.
void PgChartBuckets::Save(RecordKind kind, const Written& written) {
    if (!written.emptied.empty())
        db_.Exec("DELETE FROM " + Table(kind) + " WHERE bucket = ANY($1::bigint[])",
                 {PgValue::Array(written.emptied)});
    if (!written.copied.empty())
        db_.Exec("INSERT INTO " + Table(kind) + " SELECT * FROM " + Incoming(kind) +
                 " ON CONFLICT (bucket) DO UPDATE SET " + UpdateList(kind));
}

} // namespace velkor
