#include "archive/SqliteBeaconWriter.h"

#include "archive/SqliteSchema.h"

namespace velkor {
namespace {

constexpr int kFirstChannelParameter = 5;

std::string InsertSql(RecordKind kind) {
    std::string columns = "body_key, kind, utc_time, time_source, receptions, body";
    std::string values = "?1, " + std::to_string(static_cast<int>(kind)) + ", ?2, ?3, 1, ?4";
    int parameter = kFirstChannelParameter;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (ChannelCatalogue::TableOf(channel) != kind)
            continue;
        columns += ", " + SqliteSchema::ChannelColumn(channel);
        values += ", ?" + std::to_string(parameter++);
    }
    return "INSERT INTO beacon (" + columns + ") VALUES (" + values + ")";
}

// A reception time moves the beacon when it is the first one known (the time came from the
// OBC clock) or earlier than the one it has.
bool MovesEarlier(const BeaconTime& heard, std::int64_t time, int source) {
    return heard.source == BeaconTimeSource::Reception &&
           (source != static_cast<int>(BeaconTimeSource::Reception) || heard.seconds < time);
}

} // namespace

// Every reception looks its beacon up by key first. A beacon already held then only counts
// one more reception, a change that touches neither index; its time, and so the time index,
// changes only when this reception moves it earlier. (An upsert that set the time in any case
// rewrote the time index for every duplicate, at a third of the speed.)
SqliteBeaconWriter::SqliteBeaconWriter(SQLite::Database& db)
    : db_(db)
    , find_(db, "SELECT id, utc_time, time_source, body = ?2 FROM beacon WHERE body_key = ?1")
    , insert_{SQLite::Statement(db, InsertSql(RecordKind::Kind0)),
              SQLite::Statement(db, InsertSql(RecordKind::Kind1))}
    , count_(db, "UPDATE beacon SET receptions = receptions + 1 WHERE id = ?1")
    , move_(db,
            "UPDATE beacon SET receptions = receptions + 1, utc_time = ?2, time_source = ?3 WHERE id = ?1")
    , reception_(db,
                 "INSERT INTO reception (source, byte_offset, beacon, rx_time, station, latitude, longitude, "
                 "utc_time) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
    , done_(db, "SELECT done_offset FROM source WHERE id = ?1")
    , progress_(db, "UPDATE source SET done_offset = max(done_offset, ?2), other_frames = other_frames + ?3, "
                    "complete = max(complete, ?4) WHERE id = ?1")
    , buckets_(db) {}

// Open addressing over the keys: bodies are never removed, so a body is always found along
// the same run of keys that stored it, and the first free key of the run takes a new one.
SqliteBeaconWriter::Stored SqliteBeaconWriter::StoreBeacon(const ArchivedBeacon& beacon) {
    find_.bindNoCopy(2, beacon.body.data(), static_cast<int>(beacon.body.size()));
    for (std::uint64_t key = beacon.key;; ++key) {
        find_.bind(1, static_cast<std::int64_t>(key));
        if (!find_.executeStep()) {
            find_.reset();
            return Insert(beacon, key);
        }
        const bool same = find_.getColumn(3).getInt() == 1;
        const std::int64_t id = find_.getColumn(0).getInt64();
        const std::int64_t time = find_.getColumn(1).getInt64();
        const int source = find_.getColumn(2).getInt();
        find_.reset();
        if (same) {
            CountReception(beacon, id, time, source);
            return {id, false};
        }
    }
}

SqliteBeaconWriter::Stored SqliteBeaconWriter::Insert(const ArchivedBeacon& beacon, std::uint64_t key) {
    SQLite::Statement& insert = insert_[static_cast<std::size_t>(beacon.kind)];
    insert.bind(1, static_cast<std::int64_t>(key));
    insert.bind(2, static_cast<std::int64_t>(beacon.time.seconds));
    insert.bind(3, static_cast<int>(beacon.time.source));
    insert.bindNoCopy(4, beacon.body.data(), static_cast<int>(beacon.body.size()));
    const int first = ChartBucket::FirstChannel(beacon.kind);
    const int count = ChartBucket::ChannelCount(beacon.kind);
    for (int c = 0; c < count; ++c)
        insert.bind(kFirstChannelParameter + c, beacon.record.Values[static_cast<std::size_t>(first + c)]);
    insert.exec();
    insert.reset();
    const std::int64_t id = db_.getLastInsertRowid();
    buckets_.Added(beacon.kind, {id, beacon.time.seconds},
                   std::span<const double>(beacon.record.Values)
                       .subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
    return {id, true};
}

void SqliteBeaconWriter::CountReception(const ArchivedBeacon& beacon, std::int64_t id, std::int64_t time,
                                        int source) {
    if (!MovesEarlier(beacon.time, time, source)) {
        count_.bind(1, id);
        count_.exec();
        count_.reset();
        return;
    }
    move_.bind(1, id);
    move_.bind(2, static_cast<std::int64_t>(beacon.time.seconds));
    move_.bind(3, static_cast<int>(beacon.time.source));
    move_.exec();
    move_.reset();
    buckets_.Moved(beacon.kind, time, beacon.time.seconds);
}

bool SqliteBeaconWriter::Store(std::int64_t sourceId, const ArchivedBeacon& beacon) {
    const Stored stored = StoreBeacon(beacon);
    reception_.bind(1, sourceId);
    reception_.bind(2, static_cast<std::int64_t>(beacon.offset));
    reception_.bind(3, stored.id);
    reception_.bindNoCopy(4, beacon.record.RxTime);
    if (beacon.station.empty())
        reception_.bind(5);
    else
        reception_.bindNoCopy(5, beacon.station);
    if (beacon.location) {
        reception_.bind(6, beacon.location->latitude);
        reception_.bind(7, beacon.location->longitude);
    } else {
        reception_.bind(6);
        reception_.bind(7);
    }
    reception_.bind(8, static_cast<std::int64_t>(beacon.time.seconds));
    reception_.exec();
    reception_.reset();
    return stored.isNew;
}

void SqliteBeaconWriter::FinishBatch() {
    buckets_.Flush();
}

std::uint64_t SqliteBeaconWriter::DoneOffset(std::int64_t sourceId) {
    done_.bind(1, sourceId);
    const std::uint64_t done =
        done_.executeStep() ? static_cast<std::uint64_t>(done_.getColumn(0).getInt64()) : 0;
    done_.reset();
    return done;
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
