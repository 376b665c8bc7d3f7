/*
 * Keeps each kind's per-minute chart bucket table in step with the beacon table during an import.
 * Added and Moved record a Pending entry in pending_ for each kind and bucket number. An added
 * beacon is appended to the stored bucket, which is loaded when the entry is first touched. A
 * moved beacon, or an append that fails, marks the entry for summing up. Flush then rebuilds the
 * marked buckets from their beacons with SumUp, writes every entry with Save and empties the map.
 * SumUpAll fills a whole table in one pass over the beacons in time order.
 */
#include "archive/SqliteChartBuckets.h"

#include "archive/SqliteSchema.h"

#include <vector>

namespace velkor {
namespace {

// Load reads beacons at column 0 and first and last id and time at columns 1 to 4. Each channel
// then takes four columns (low, low_at, high, high_at), so channel c's group starts at 5 + 4c.
constexpr int kFirstExtremeColumn = 5; // after beacons, first_id, first_time, last_id, last_time

std::string KindText(RecordKind kind) {
    return std::to_string(static_cast<int>(kind));
}

// Covers the same channel range, in the same order, as TableSql, because LoadSql and SaveSql read
// and write columns by position.
std::string ExtremeColumnList(RecordKind kind) {
    std::string columns;
    const int first = ChartBucket::FirstChannel(kind);
    for (int channel = first; channel < first + ChartBucket::ChannelCount(kind); ++channel)
        columns += ", " + SqliteChartBuckets::ExtremeColumns(channel);
    return columns;
}

std::string ChannelColumnList(RecordKind kind) {
    std::string columns;
    const int first = ChartBucket::FirstChannel(kind);
    for (int channel = first; channel < first + ChartBucket::ChannelCount(kind); ++channel)
        columns += ", " + SqliteSchema::ChannelColumn(channel);
    return columns;
}

std::string LoadSql(RecordKind kind) {
    return "SELECT beacons, first_id, first_time, last_id, last_time" + ExtremeColumnList(kind) + " FROM " +
           SqliteChartBuckets::Table(kind) + " WHERE bucket = ?1";
}

// The first six parameters are the bucket, the count and the first and last id and time; four more
// follow per channel. With 3 channels this adds parameters 7 to 18, matching 6 + 12 columns. The
// bucket number is the primary key, so INSERT OR REPLACE overwrites that bucket's row.
std::string SaveSql(RecordKind kind) {
    std::string values = "?1, ?2, ?3, ?4, ?5, ?6";
    for (int parameter = 7; parameter < 7 + 4 * ChartBucket::ChannelCount(kind); ++parameter)
        values += ", ?" + std::to_string(parameter);
    return "INSERT OR REPLACE INTO " + SqliteChartBuckets::Table(kind) +
           " (bucket, beacons, first_id, first_time, last_id, last_time" + ExtremeColumnList(kind) +
           ") VALUES (" + values + ")";
}

// The time index gives them in chart order without sorting.
std::string BeaconsSql(RecordKind kind, bool all) {
    // With all set, no range is bound and every beacon of the kind is read, which is how SumUpAll
    // uses it. The kind is written into the text, not bound.
    return "SELECT id, utc_time" + ChannelColumnList(kind) + " FROM beacon WHERE kind = " + KindText(kind) +
           (all ? "" : " AND utc_time >= ?1 AND utc_time < ?2") + " ORDER BY utc_time, id";
}

// Reads a beacon row of BeaconsSql into values, and gives its mark.
ChartMark ReadBeacon(SQLite::Statement& statement, std::vector<double>& values) {
    // Channel values start at column 2, after id and utc_time.
    for (std::size_t c = 0; c < values.size(); ++c)
        values[c] = statement.getColumn(2 + static_cast<int>(c)).getDouble();
    return {statement.getColumn(0).getInt64(), statement.getColumn(1).getInt64()};
}

} // namespace

std::string SqliteChartBuckets::ExtremeColumns(int channel) {
    const std::string c = SqliteSchema::ChannelColumn(channel);
    return c + "_low, " + c + "_low_at, " + c + "_high, " + c + "_high_at";
}

std::string SqliteChartBuckets::TableSql(RecordKind kind) {
    std::string sql = "CREATE TABLE " + Table(kind) + R"( (
    bucket INTEGER PRIMARY KEY,
    beacons INTEGER NOT NULL,
    first_id INTEGER NOT NULL,
    first_time INTEGER NOT NULL,
    last_id INTEGER NOT NULL,
    last_time INTEGER NOT NULL)";
    // Must add channels in the same order as ExtremeColumnList, since the load and save statements
    // rely on column positions.
    const int first = ChartBucket::FirstChannel(kind);
    for (int channel = first; channel < first + ChartBucket::ChannelCount(kind); ++channel) {
        const std::string c = SqliteSchema::ChannelColumn(channel);
        sql += ",\n    " + c + "_low REAL, " + c + "_low_at INTEGER, " + c + "_high REAL, " + c +
               "_high_at INTEGER";
    }
    return sql + "\n)";
}

// Statements are prepared once per kind and picked by the RecordKind index, so both bucket tables
// must already exist.
SqliteChartBuckets::SqliteChartBuckets(SQLite::Database& db)
    : db_(db)
    , load_{SQLite::Statement(db, LoadSql(RecordKind::Kind0)),
            SQLite::Statement(db, LoadSql(RecordKind::Kind1))}
    , save_{SQLite::Statement(db, SaveSql(RecordKind::Kind0)),
            SQLite::Statement(db, SaveSql(RecordKind::Kind1))}
    , remove_{SQLite::Statement(db, "DELETE FROM " + Table(RecordKind::Kind0) + " WHERE bucket = ?1"),
              SQLite::Statement(db, "DELETE FROM " + Table(RecordKind::Kind1) + " WHERE bucket = ?1")}
    , beacons_{SQLite::Statement(db, BeaconsSql(RecordKind::Kind0, false)),
               SQLite::Statement(db, BeaconsSql(RecordKind::Kind1, false))} {}

void SqliteChartBuckets::Added(RecordKind kind, ChartMark mark, std::span<const double> values) {
    // An entry already marked for summing up skips appends, since Flush rebuilds it from the
    // beacon table. When Append returns false, the entry is marked.
    Pending& pending = Touch(kind, ChartBucket::Number(mark.time), true);
    if (!pending.sumUp && !pending.bucket.Append(mark, values))
        pending.sumUp = true;
}

void SqliteChartBuckets::Moved(RecordKind kind, std::int64_t from, std::int64_t to) {
    // The old and new buckets may be the same one, in which case Touch returns the same entry. No
    // stored row is loaded, because SumUp replaces it anyway.
    Touch(kind, ChartBucket::Number(from), false).sumUp = true;
    Touch(kind, ChartBucket::Number(to), false).sumUp = true;
}

SqliteChartBuckets::Pending& SqliteChartBuckets::Touch(RecordKind kind, std::int64_t number, bool load) {
    const Key key{static_cast<int>(kind), number};
    // Pointers into a std::map stay valid when other entries are inserted, so recent_ remains
    // usable until Flush clears the map.
    if (recent_ != nullptr && key == recentKey_)
        return *recent_;
    auto [place, added] = pending_.try_emplace(key);
    // A new entry whose bucket has no stored row starts as an empty ChartBucket. A new entry
    // touched without loading is marked for summing up.
    if (added && load) {
        if (auto stored = Load(kind, number))
            place->second.bucket = std::move(*stored);
    } else if (added) {
        place->second.sumUp = true;
    }
    recent_ = &place->second;
    recentKey_ = key;
    return place->second;
}

void SqliteChartBuckets::Flush() {
    for (auto& [key, pending] : pending_) {
        const auto kind = static_cast<RecordKind>(key.first);
        if (pending.sumUp)
            pending.bucket = SumUp(kind, key.second);
        Save(kind, key.second, pending.bucket);
    }
    pending_.clear();
    // Clearing the map would leave recent_ pointing at a freed entry, so it is reset as well.
    recent_ = nullptr;
}

std::optional<ChartBucket> SqliteChartBuckets::Load(RecordKind kind, std::int64_t number) {
    SQLite::Statement& load = load_[static_cast<std::size_t>(kind)];
    load.reset();
    load.bind(1, static_cast<std::int64_t>(number));
    if (!load.executeStep())
        return std::nullopt;
    ChartBucket bucket;
    bucket.beacons = load.getColumn(0).getInt64();
    bucket.first = {load.getColumn(1).getInt64(), load.getColumn(2).getInt64()};
    bucket.last = {load.getColumn(3).getInt64(), load.getColumn(4).getInt64()};
    const auto channels = static_cast<std::size_t>(ChartBucket::ChannelCount(kind));
    bucket.lows.resize(channels);
    bucket.highs.resize(channels);
    for (std::size_t c = 0; c < channels; ++c) {
        // The _at columns hold offsets from first_id, which are added back here. For example,
        // offset 2 with a first id of 1000 gives id 1002.
        const int column = kFirstExtremeColumn + 4 * static_cast<int>(c);
        bucket.lows[c] = {load.getColumn(column).getDouble(),
                          bucket.first.id + load.getColumn(column + 1).getInt64()};
        bucket.highs[c] = {load.getColumn(column + 2).getDouble(),
                           bucket.first.id + load.getColumn(column + 3).getInt64()};
    }
    load.reset();
    return bucket;
}

ChartBucket SqliteChartBuckets::SumUp(RecordKind kind, std::int64_t number) {
    SQLite::Statement& beacons = beacons_[static_cast<std::size_t>(kind)];
    beacons.reset();
    // Bucket n covers Start(n) up to, but not including, Start(n + 1), matching utc_time < ?2.
    beacons.bind(1, static_cast<std::int64_t>(ChartBucket::Start(number)));
    beacons.bind(2, static_cast<std::int64_t>(ChartBucket::Start(number + 1)));
    ChartBucket bucket;
    std::vector<double> values(static_cast<std::size_t>(ChartBucket::ChannelCount(kind)));
    while (beacons.executeStep()) {
        const ChartMark mark = ReadBeacon(beacons, values);
        bucket.Append(mark, values);
    }
    beacons.reset();
    return bucket;
}

// An empty bucket (its only beacon moved away) is no row at all.
void SqliteChartBuckets::Save(RecordKind kind, std::int64_t number, const ChartBucket& bucket) {
    // A bucket summed up with no beacons left has its row deleted, so removing a bucket that was
    // never stored has no effect.
    if (bucket.beacons == 0) {
        SQLite::Statement& remove = remove_[static_cast<std::size_t>(kind)];
        remove.bind(1, static_cast<std::int64_t>(number));
        remove.exec();
        remove.reset();
        return;
    }
    SQLite::Statement& save = save_[static_cast<std::size_t>(kind)];
    save.bind(1, static_cast<std::int64_t>(number));
    save.bind(2, static_cast<std::int64_t>(bucket.beacons));
    save.bind(3, static_cast<std::int64_t>(bucket.first.id));
    save.bind(4, static_cast<std::int64_t>(bucket.first.time));
    save.bind(5, static_cast<std::int64_t>(bucket.last.id));
    save.bind(6, static_cast<std::int64_t>(bucket.last.time));
    for (std::size_t c = 0; c < bucket.lows.size(); ++c) {
        const int parameter = 7 + 4 * static_cast<int>(c);
        save.bind(parameter, bucket.lows[c].value);
        // Ids are stored relative to first_id, the reverse of what Load does.
        save.bind(parameter + 1, static_cast<std::int64_t>(bucket.lows[c].id - bucket.first.id));
        save.bind(parameter + 2, bucket.highs[c].value);
        save.bind(parameter + 3, static_cast<std::int64_t>(bucket.highs[c].id - bucket.first.id));
    }
    save.exec();
    save.reset();
}

void SqliteChartBuckets::SumUpAll(RecordKind kind) {
    // Prepared locally because this query runs once per kind.
    SQLite::Statement beacons(db_, BeaconsSql(kind, true));
    std::vector<double> values(static_cast<std::size_t>(ChartBucket::ChannelCount(kind)));
    ChartBucket bucket;
    std::int64_t number = 0;
    while (beacons.executeStep()) {
        const ChartMark mark = ReadBeacon(beacons, values);
        // Beacons arrive in time order, so a new bucket number means the previous bucket is
        // complete. The beacons > 0 check keeps the initial number 0 from being saved as an empty
        // bucket.
        if (bucket.beacons > 0 && ChartBucket::Number(mark.time) != number) {
            Save(kind, number, bucket);
            bucket = ChartBucket{};
        }
        number = ChartBucket::Number(mark.time);
        bucket.Append(mark, values);
    }
    // The last bucket has no following beacon to trigger its save.
    if (bucket.beacons > 0)
        Save(kind, number, bucket);
}

} // namespace velkor
