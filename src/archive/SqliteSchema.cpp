#include "archive/SqliteSchema.h"

#include "archive/SqliteChartBuckets.h"
#include "model/ChannelCatalogue.h"

#include <SQLiteCpp/Statement.h>

namespace velkor {
namespace {

// Sources: recordings, known by size and content digest; live connections later (no digest).
// done_offset and complete let an import that was cut off go on where its last batch ended.
constexpr const char* kSourceTable = R"(
CREATE TABLE source (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    size INTEGER,
    digest INTEGER,
    done_offset INTEGER NOT NULL DEFAULT 0,
    complete INTEGER NOT NULL DEFAULT 0,
    other_frames INTEGER NOT NULL DEFAULT 0,
    UNIQUE (size, digest)
))";

// Receptions: where and when each beacon was heard. Keyed by their place in the source, so a
// source's receptions lie together in the order they came.
constexpr const char* kReceptionTable = R"(
CREATE TABLE reception (
    source INTEGER NOT NULL REFERENCES source (id),
    byte_offset INTEGER NOT NULL,
    beacon INTEGER NOT NULL REFERENCES beacon (id),
    rx_time TEXT NOT NULL,
    station TEXT,
    latitude REAL,
    longitude REAL,
    utc_time INTEGER,
    PRIMARY KEY (source, byte_offset)
) WITHOUT ROWID)";

// Version 3's reception columns: the station that heard it (NULL when the source's own name
// is all there is), where the station stood, and the UTC time the reception gave the beacon.
// Receptions stored before version 3 keep them NULL; their time is then the beacon's.
constexpr const char* kReceptionColumns[] = {"station TEXT", "latitude REAL", "longitude REAL",
                                             "utc_time INTEGER"};

// Charts and exports ask for one kind in a time range, ordered by time.
constexpr const char* kTimeIndex = "CREATE INDEX beacon_by_time ON beacon (kind, utc_time)";

// Who heard a beacon: its receptions found without reading all of them.
constexpr const char* kReceptionIndex =
    "CREATE INDEX IF NOT EXISTS reception_by_beacon ON reception (beacon)";

// Beacons: each distinct frame body once. body_key is the body's BeaconKey, moved on to the
// next free number in the rare case that two bodies share one: unique and short where an
// index on the bodies would hold every body twice. The channel columns are REAL:
// SQLite stores whole numbers among them (most values) in one to four bytes.
std::string BeaconTable() {
    std::string sql = R"(
CREATE TABLE beacon (
    id INTEGER PRIMARY KEY,
    body_key INTEGER NOT NULL UNIQUE,
    kind INTEGER NOT NULL,
    utc_time INTEGER NOT NULL,
    time_source INTEGER NOT NULL,
    receptions INTEGER NOT NULL,
    body BLOB NOT NULL)";
    for (int channel = 0; channel < kChannelCount; ++channel)
        sql += ",\n    " + SqliteSchema::ChannelColumn(channel) + " REAL";
    return sql + "\n)";
}

bool HasTable(SQLite::Database& db, const char* name) {
    SQLite::Statement query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    query.bind(1, name);
    return query.executeStep() && query.getColumn(0).getInt() == 1;
}

} // namespace

SqliteSchema::Look SqliteSchema::Inspect(SQLite::Database& db) {
    const int applicationId = db.execAndGet("PRAGMA application_id").getInt();
    const int version = db.execAndGet("PRAGMA user_version").getInt();
    const int tables = db.execAndGet("SELECT count(*) FROM sqlite_master").getInt();
    if (applicationId != kApplicationId)
        return {applicationId == 0 && version == 0 && tables == 0 ? State::Empty : State::Foreign, version};
    if (version > kVersion)
        return {State::Newer, version};
    bool whole =
        version >= 1 && HasTable(db, "source") && HasTable(db, "beacon") && HasTable(db, "reception");
    if (HasChartBuckets(version)) {
        for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
            whole = whole && HasTable(db, SqliteChartBuckets::Table(kind).c_str());
    }
    if (!whole)
        return {State::Damaged, version};
    return {version == kVersion ? State::Current : State::Older, version};
}

std::optional<ArchiveError> SqliteSchema::Refusal(const Look& look, const std::string& where, int known) {
    switch (look.state) {
    case State::Empty:
    case State::Current:
    case State::Older:
        return std::nullopt;
    case State::Newer:
        return ArchiveError{where, "was written by a newer version of the program (archive schema " +
                                       std::to_string(look.version) + ", this one knows up to " +
                                       std::to_string(known) + "); left as it is"};
    case State::Foreign:
        return ArchiveError{where, "is an SQLite database of some other program, not a telemetry archive; "
                                   "left as it is"};
    case State::Damaged:
        return ArchiveError{where, "is damaged (an archive without its tables); left as it is"};
    }
    return std::nullopt;
}

void SqliteSchema::Create(SQLite::Database& db) {
    db.exec(kSourceTable);
    db.exec(BeaconTable());
    db.exec(kReceptionTable);
    db.exec(kTimeIndex);
    db.exec(kReceptionIndex);
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
        db.exec(SqliteChartBuckets::TableSql(kind));
    db.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    db.exec("PRAGMA user_version = " + std::to_string(kVersion));
}

void SqliteSchema::Upgrade(SQLite::Database& db, int fromVersion) {
    if (!HasChartBuckets(fromVersion)) {
        for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
            db.exec(SqliteChartBuckets::TableSql(kind));
        SqliteChartBuckets buckets(db);
        for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
            buckets.SumUpAll(kind);
    }
    if (fromVersion < 3) {
        for (const char* column : kReceptionColumns)
            db.exec(std::string("ALTER TABLE reception ADD COLUMN ") + column);
        // The beacon's time is the best guess at an old reception's, and it is kept before a
        // later, earlier reception moves the beacon.
        db.exec("UPDATE reception SET utc_time = (SELECT utc_time FROM beacon WHERE id = reception.beacon)");
    }
    db.exec("PRAGMA user_version = " + std::to_string(kVersion));
}

void SqliteSchema::Complete(SQLite::Database& db) {
    if (db.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'reception_by_beacon'").getInt() == 0)
        db.exec(kReceptionIndex);
}

} // namespace velkor
