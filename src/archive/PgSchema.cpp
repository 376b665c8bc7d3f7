#include "archive/PgSchema.h"

#include "archive/ChartBucket.h"
#include "archive/PgConnection.h"
#include "archive/SqliteChartBuckets.h"

namespace velkor {
namespace {

// Any number, as long as it is this program's: held while the schema is made or upgraded.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(5649843124)";

constexpr const char* kPgSourceTable = R"(
CREATE TABLE source (
    id bigserial PRIMARY KEY,
    name text NOT NULL,
    size bigint,
    digest bigint,
    done_offset bigint NOT NULL DEFAULT 0,
    complete integer NOT NULL DEFAULT 0,
    other_frames bigint NOT NULL DEFAULT 0,
    UNIQUE (size, digest)
))";

constexpr const char* kPgReceptionTable = R"(
CREATE TABLE reception (
    source bigint NOT NULL,
    byte_offset bigint NOT NULL,
    beacon bigint NOT NULL,
    rx_time text NOT NULL,
    station text,
    latitude double precision,
    longitude double precision,
    utc_time bigint,
    PRIMARY KEY (source, byte_offset)
))";

// The same beacon from two writers at once meets this index: one inserts, the other waits
// for it and then finds the beacon. The time index ends in the id: charts read in (time, id)
// order without sorting.
constexpr const char* kIndexes[] = {"CREATE UNIQUE INDEX beacon_by_body ON beacon (sha256(body))",
                                    "CREATE INDEX beacon_by_time ON beacon (kind, utc_time, id)",
                                    "CREATE INDEX reception_by_beacon ON reception (beacon)"};

std::string PgBeaconTable() {
    std::string sql = R"(
CREATE TABLE beacon (
    id bigserial PRIMARY KEY,
    body_key bigint NOT NULL,
    kind smallint NOT NULL,
    utc_time bigint NOT NULL,
    time_source smallint NOT NULL,
    body bytea NOT NULL)";
    for (int channel = 0; channel < kChannelCount; ++channel)
        sql += ",\n    " + SqliteSchema::ChannelColumn(channel) + " double precision";
    return sql + "\n)";
}

std::string BucketTable(RecordKind kind) {
    std::string sql = "CREATE TABLE " + SqliteChartBuckets::Table(kind) + R"( (
    bucket bigint PRIMARY KEY,
    beacons bigint NOT NULL,
    first_id bigint NOT NULL,
    first_time bigint NOT NULL,
    last_id bigint NOT NULL,
    last_time bigint NOT NULL)";
    const int first = ChartBucket::FirstChannel(kind);
    for (int channel = first; channel < first + ChartBucket::ChannelCount(kind); ++channel) {
        const std::string c = SqliteSchema::ChannelColumn(channel);
        sql += ",\n    " + c + "_low double precision, " + c + "_low_at bigint, " + c +
               "_high double precision, " + c + "_high_at bigint";
    }
    return sql + "\n)";
}

} // namespace

// One snapshot for the whole look: another writer making the archive at this moment is seen
// before or after, never half way (its tables without its version table would pass for
// another program's). The catalogue is read by queries, which see the snapshot.
PgSchema::Look PgSchema::Inspect(PgConnection& db) {
    db.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        const Look look = InspectInSnapshot(db);
        db.Exec("COMMIT");
        return look;
    } catch (...) {
        db.Rollback();
        throw;
    }
}

PgSchema::Look PgSchema::InspectInSnapshot(PgConnection& db) {
    const PgRows tables = db.Exec(
        "SELECT count(*) FILTER (WHERE ours AND c.relname = 'velkor24_archive'), count(*), "
        "count(*) FILTER (WHERE ours AND c.relname IN ('source', 'beacon', 'reception', 'chart_bucket0', "
        "'chart_bucket1')) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace, "
        "LATERAL (SELECT n.nspname = current_schema() AS ours) o WHERE c.relkind IN ('r', 'p', 'v', 'm', "
        "'f') "
        "AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_toast%' "
        "AND n.nspname NOT LIKE 'pg\\_temp%'");
    if (tables.Int(0, 0) == 0)
        return {tables.Int(0, 1) == 0 ? State::Empty : State::Foreign, 0};
    const PgRows version = db.Exec("SELECT max(version) FROM velkor24_archive");
    const int number = version.IsNull(0, 0) ? 0 : static_cast<int>(version.Int(0, 0));
    if (number > kVersion)
        return {State::Newer, number};
    if (number < 2 || tables.Int(0, 2) != 5)
        return {State::Damaged, number};
    return {number == kVersion ? State::Current : State::Older, number};
}

std::optional<ArchiveError> PgSchema::Refusal(const Look& look, const std::string& where) {
    if (look.state == State::Foreign)
        return ArchiveError{where,
                            "holds tables of some other program and no telemetry archive; left as it is"};
    return SqliteSchema::Refusal(look, where, kVersion);
}

void PgSchema::Create(PgConnection& db) {
    db.Exec(kPgSourceTable);
    db.Exec(PgBeaconTable());
    db.Exec(kPgReceptionTable);
    for (const char* index : kIndexes)
        db.Exec(index);
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
        db.Exec(BucketTable(kind));
    db.Exec("CREATE TABLE velkor24_archive (version integer NOT NULL)");
    db.Exec("INSERT INTO velkor24_archive VALUES (" + std::to_string(kVersion) + ")");
}

// Version 2 had no station columns in its receptions; 3 counted them in the beacons too, as
// many as their rows (dropping the column only changes the catalogue).
void PgSchema::Upgrade(PgConnection& db, int fromVersion) {
    if (fromVersion < 3) {
        db.Exec("ALTER TABLE reception ADD COLUMN station text, ADD COLUMN latitude double precision, "
                "ADD COLUMN longitude double precision, ADD COLUMN utc_time bigint");
        db.Exec("UPDATE reception r SET utc_time = b.utc_time FROM beacon b WHERE b.id = r.beacon");
    }
    if (fromVersion < 4)
        db.Exec("ALTER TABLE beacon DROP COLUMN receptions");
    db.Exec("UPDATE velkor24_archive SET version = " + std::to_string(kVersion));
}

std::optional<ArchiveError> PgSchema::MakeCurrent(PgConnection& db, const std::string& where) {
    db.Exec("BEGIN");
    try {
        db.Exec(kSchemaLock);
        const Look look = InspectInSnapshot(db);
        if (auto refusal = Refusal(look, where)) {
            db.Rollback();
            return refusal;
        }
        if (look.state == State::Empty)
            Create(db);
        else if (look.state == State::Older)
            Upgrade(db, look.version);
        db.Exec("COMMIT");
    } catch (...) {
        db.Rollback();
        throw;
    }
    return std::nullopt;
}

void PgSchema::Complete(PgConnection& db) {
    if (!db.Exec("SELECT to_regclass('reception_by_beacon')").IsNull(0, 0))
        return;
    db.Exec("BEGIN");
    try {
        db.Exec(kSchemaLock);
        db.Exec("CREATE INDEX IF NOT EXISTS reception_by_beacon ON reception (beacon)");
        db.Exec("COMMIT");
    } catch (const PgFailure& failure) {
        db.Rollback();
        // A writer that does not own the tables may not index them: it writes all the same,
        // and the owner's next start adds the index.
        if (failure.State() != "42501")
            throw;
    }
}

} // namespace velkor
