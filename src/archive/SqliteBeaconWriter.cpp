#include "archive/SqliteBeaconWriter.h"

#include "archive/SqliteSchema.h"

namespace velkor {
namespace {

constexpr int kFirstChannelParameter = 5;

// Adds a beacon, or counts one more reception of the beacon already stored under its key.
// A reception time moves the beacon's time when it is the first one known (the time came from
// the OBC clock) or earlier than the one it has. The WHERE clause makes a different body
// under the same key return no row: the caller then tries the next key.
std::string UpsertSql(RecordKind kind) {
    std::string columns = "body_key, kind, utc_time, time_source, receptions, body";
    std::string values = "?1, " + std::to_string(static_cast<int>(kind)) + ", ?2, ?3, 1, ?4";
    int parameter = kFirstChannelParameter;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (ChannelCatalogue::TableOf(channel) != kind)
            continue;
        columns += ", " + SqliteSchema::ChannelColumn(channel);
        values += ", ?" + std::to_string(parameter++);
    }
    return "INSERT INTO beacon (" + columns + ") VALUES (" + values + R"()
ON CONFLICT (body_key) DO UPDATE SET
    receptions = beacon.receptions + 1,
    utc_time = CASE WHEN excluded.time_source = 0
                         AND (beacon.time_source <> 0 OR excluded.utc_time < beacon.utc_time)
                    THEN excluded.utc_time ELSE beacon.utc_time END,
    time_source = CASE WHEN excluded.time_source = 0 THEN 0 ELSE beacon.time_source END
WHERE beacon.body = excluded.body
RETURNING id, receptions)";
}

} // namespace

SqliteBeaconWriter::SqliteBeaconWriter(SQLite::Database& db)
    : upsert_{SQLite::Statement(db, UpsertSql(RecordKind::Kind0)),
              SQLite::Statement(db, UpsertSql(RecordKind::Kind1))}
    , reception_(db, "INSERT INTO reception (source, byte_offset, beacon, rx_time) VALUES (?1, ?2, ?3, ?4)")
    , progress_(db, "UPDATE source SET done_offset = ?2, other_frames = other_frames + ?3, complete = ?4 "
                    "WHERE id = ?1") {}

SqliteBeaconWriter::Stored SqliteBeaconWriter::StoreBeacon(const ArchivedBeacon& beacon) {
    SQLite::Statement& upsert = upsert_[static_cast<std::size_t>(beacon.kind)];
    upsert.bind(2, static_cast<std::int64_t>(beacon.time.seconds));
    upsert.bind(3, static_cast<int>(beacon.time.source));
    upsert.bindNoCopy(4, beacon.body.data(), static_cast<int>(beacon.body.size()));
    int parameter = kFirstChannelParameter;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (ChannelCatalogue::TableOf(channel) == beacon.kind)
            upsert.bind(parameter++, beacon.record.Values[static_cast<std::size_t>(channel)]);
    }
    // Open addressing over the keys: bodies are never removed, so a body is always found
    // along the same run of keys that stored it.
    for (std::uint64_t key = beacon.key;; ++key) {
        upsert.bind(1, static_cast<std::int64_t>(key));
        const bool stored = upsert.executeStep();
        const Stored result =
            stored ? Stored{upsert.getColumn(0).getInt64(), upsert.getColumn(1).getInt64() == 1}
                   : Stored{0, false};
        upsert.reset();
        if (stored)
            return result;
    }
}

bool SqliteBeaconWriter::Store(std::int64_t sourceId, const ArchivedBeacon& beacon) {
    const Stored stored = StoreBeacon(beacon);
    reception_.bind(1, sourceId);
    reception_.bind(2, static_cast<std::int64_t>(beacon.offset));
    reception_.bind(3, stored.id);
    reception_.bindNoCopy(4, beacon.record.RxTime);
    reception_.exec();
    reception_.reset();
    return stored.isNew;
}

void SqliteBeaconWriter::SaveProgress(std::int64_t sourceId, const SourceProgress& progress) {
    progress_.bind(1, sourceId);
    progress_.bind(2, static_cast<std::int64_t>(progress.doneOffset));
    progress_.bind(3, static_cast<std::int64_t>(progress.otherFrames));
    progress_.bind(4, progress.complete ? 1 : 0);
    progress_.exec();
    progress_.reset();
}

} // namespace velkor
