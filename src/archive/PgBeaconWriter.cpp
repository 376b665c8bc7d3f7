#include "archive/PgBeaconWriter.h"

#include "archive/PgConnection.h"
#include "archive/PgCopyText.h"
#include "archive/SqliteSchema.h"

#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace velkor {
namespace {

constexpr int kAttempts = 50;

std::string ChannelColumns(const char* prefix) {
    std::string columns;
    for (int channel = 0; channel < kChannelCount; ++channel)
        columns += std::string(", ") + prefix + SqliteSchema::ChannelColumn(channel);
    return columns;
}

// The receptions of a batch; h is the body's SHA-256, computed once.
std::string IncomingTable() {
    std::string sql = "CREATE TEMP TABLE IF NOT EXISTS incoming (ord bigint, body_key bigint, kind smallint, "
                      "utc_time bigint, time_source smallint, body bytea, byte_offset bigint, rx_time text, "
                      "station text, latitude double precision, longitude double precision";
    for (int channel = 0; channel < kChannelCount; ++channel)
        sql += ", " + SqliteSchema::ChannelColumn(channel) + " double precision";
    return sql + ", h bytea GENERATED ALWAYS AS (sha256(body)) STORED) ON COMMIT DELETE ROWS";
}

// Per distinct body of the batch: its first reception, how many, and the best time the batch
// gives it (a reception time before the OBC clock, the earliest first; the OBC clock is the
// body's own, the same in every reception).
constexpr const char* kHeard =
    "WITH heard AS (SELECT h, min(ord) AS ord, count(*) AS n, min(time_source) AS ts, "
    "coalesce(min(utc_time) FILTER (WHERE time_source = 0), min(utc_time)) AS t FROM incoming GROUP BY h) ";

// New beacons in the order of their first reception in the batch (so that ids, which order
// beacons of the same second, follow the recording as in an SQLite archive), each noted in
// fresh. A body that another writer is storing at the same moment waits for it here, and is
// then one this batch finds among the known.
std::string InsertNewSql() {
    return std::string(kHeard) +
           ", inserted AS (INSERT INTO beacon (body_key, kind, utc_time, time_source, receptions, body" +
           ChannelColumns("") + ") SELECT i.body_key, i.kind, heard.t, heard.ts, heard.n, i.body" +
           ChannelColumns("i.") +
           " FROM heard JOIN incoming i ON i.ord = heard.ord ORDER BY heard.ord "
           "ON CONFLICT ((sha256(body))) DO NOTHING RETURNING id, utc_time, sha256(body) AS h), "
           "noted AS (INSERT INTO fresh SELECT id, h FROM inserted) "
           "SELECT inserted.id, inserted.utc_time, heard.ord FROM inserted JOIN heard ON heard.h = "
           "inserted.h";
}

// The beacons of the batch that the archive held already, locked in the order of their ids:
// two writers counting receptions of the same beacons then never wait for each other in a
// circle.
constexpr const char* kKnownSql =
    "SELECT id, utc_time, sha256(body) FROM beacon WHERE sha256(body) IN "
    "(SELECT h FROM incoming EXCEPT SELECT h FROM fresh) ORDER BY id FOR UPDATE";

// The moves of SqliteBeaconWriter: a reception time moves a beacon timed by the OBC clock, or
// one whose time is later.
std::string CountSql() {
    return std::string(kHeard) +
           "UPDATE beacon b SET receptions = b.receptions + heard.n, "
           "time_source = CASE WHEN heard.ts = 0 AND (b.time_source <> 0 OR heard.t < b.utc_time) "
           "THEN heard.ts ELSE b.time_source END, "
           "utc_time = CASE WHEN heard.ts = 0 AND (b.time_source <> 0 OR heard.t < b.utc_time) "
           "THEN heard.t ELSE b.utc_time END "
           "FROM heard WHERE b.id = ANY($1::bigint[]) AND sha256(b.body) = heard.h RETURNING b.id, b.kind, "
           "b.utc_time";
}

void Pause(int attempt) {
    static thread_local std::minstd_rand random(std::random_device{}());
    const int most = 5 * std::min(attempt + 1, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + static_cast<int>(random() % most)));
}

} // namespace

PgBeaconWriter::PgBeaconWriter(PgConnection& db)
    : db_(db)
    , buckets_(db) {
    // A batch is sorted and hashed in memory: tens of megabytes, not the default's four.
    db_.Exec("SET work_mem = '128MB'");
    db_.Exec(IncomingTable());
    db_.Exec("CREATE TEMP TABLE IF NOT EXISTS fresh (id bigint, h bytea) ON COMMIT DELETE ROWS");
}

BatchCounts PgBeaconWriter::Store(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                                  const SourceProgress& progress) {
    for (int attempt = 0;; ++attempt) {
        try {
            return TryStore(sourceId, beacons, progress);
        } catch (const PgFailure& failure) {
            db_.Rollback();
            buckets_.Clear();
            if (!failure.Transient() || attempt + 1 == kAttempts)
                throw;
            Pause(attempt);
        }
    }
}

BatchCounts PgBeaconWriter::TryStore(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                                     const SourceProgress& progress) {
    db_.Exec("BEGIN");
    // Two imports of one recording begun at the same time share its source: what the other
    // stored (before its progress, committed under the same lock) is passed over here, and
    // its other frames are not counted twice.
    const PgRows done =
        db_.Exec("SELECT done_offset FROM source WHERE id = $1 FOR UPDATE", {PgValue(sourceId)});
    const std::uint64_t storedBefore = done.Count() > 0 ? static_cast<std::uint64_t>(done.Int(0, 0)) : 0;
    BatchCounts counts;
    if (const std::size_t stored = CopyIn(beacons, storedBefore); stored > 0) {
        counts.newBeacons = InsertNew(beacons);
        counts.duplicates = stored - counts.newBeacons;
        const Known known = CountReceptions();
        if (AddReceptions(sourceId, known) != stored)
            throw PgFailure("40001",
                            "a beacon of the batch was neither new nor known; the batch is tried again");
        buckets_.Flush();
    }
    SourceProgress saved = progress;
    if (progress.doneOffset <= storedBefore)
        saved.otherFrames = 0;
    db_.Exec("UPDATE source SET done_offset = GREATEST(done_offset, $2), other_frames = other_frames + $3, "
             "complete = GREATEST(complete, $4) WHERE id = $1",
             {PgValue(sourceId), PgValue(static_cast<std::int64_t>(saved.doneOffset)),
              PgValue(static_cast<std::int64_t>(saved.otherFrames)),
              PgValue(std::int64_t{saved.complete ? 1 : 0})});
    db_.Exec("COMMIT");
    return counts;
}
std::size_t PgBeaconWriter::CopyIn(std::span<const ArchivedBeacon> beacons, std::uint64_t storedBefore) {
    PgCopyText copy;
    std::size_t rows = 0;
    for (std::size_t i = 0; i < beacons.size(); ++i) {
        const ArchivedBeacon& beacon = beacons[i];
        if (beacon.offset < storedBefore)
            continue;
        copy.Int(static_cast<std::int64_t>(i)).Int(static_cast<std::int64_t>(beacon.key));
        copy.Int(static_cast<int>(beacon.kind))
            .Int(beacon.time.seconds)
            .Int(static_cast<int>(beacon.time.source));
        copy.Bytes(beacon.body.data(), beacon.body.size()).Int(static_cast<std::int64_t>(beacon.offset));
        copy.Text(beacon.record.RxTime);
        if (beacon.station.empty())
            copy.Null();
        else
            copy.Text(beacon.station);
        if (beacon.location)
            copy.Real(beacon.location->latitude).Real(beacon.location->longitude);
        else
            copy.Null().Null();
        for (int channel = 0; channel < kChannelCount; ++channel) {
            if (ChannelCatalogue::TableOf(channel) == beacon.kind)
                copy.Real(beacon.record.Values[static_cast<std::size_t>(channel)]);
            else
                copy.Null();
        }
        copy.EndRow();
        ++rows;
    }
    if (rows > 0)
        db_.Copy(
            "COPY incoming (ord, body_key, kind, utc_time, time_source, body, byte_offset, rx_time, station, "
            "latitude, longitude" +
                ChannelColumns("") + ") FROM STDIN",
            copy.Text());
    return rows;
}

std::size_t PgBeaconWriter::InsertNew(std::span<const ArchivedBeacon> beacons) {
    const PgRows inserted = db_.Exec(InsertNewSql());
    for (int r = 0; r < inserted.Count(); ++r) {
        const ArchivedBeacon& beacon = beacons[static_cast<std::size_t>(inserted.Int(r, 2))];
        const int first = ChartBucket::FirstChannel(beacon.kind);
        const int count = ChartBucket::ChannelCount(beacon.kind);
        buckets_.Added(beacon.kind, {inserted.Int(r, 0), inserted.Int(r, 1)},
                       std::span<const double>(beacon.record.Values)
                           .subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
    }
    return static_cast<std::size_t>(inserted.Count());
}

// The times before and after tell which beacons moved, and so which buckets must be summed
// up again.
PgBeaconWriter::Known PgBeaconWriter::CountReceptions() {
    const PgRows before = db_.Exec(kKnownSql);
    Known known;
    if (before.Count() == 0)
        return known;
    std::map<std::int64_t, std::int64_t> times;
    for (int r = 0; r < before.Count(); ++r) {
        times[before.Int(r, 0)] = before.Int(r, 1);
        known.ids += (known.ids.empty() ? "{" : ",") + std::to_string(before.Int(r, 0));
        known.bodies += (known.bodies.empty() ? "{" : ",") + ("\"\\" + before.Text(r, 2) + "\"");
    }
    known.ids += "}";
    known.bodies += "}";
    const PgRows after = db_.Exec(CountSql(), {PgValue(known.ids)});
    for (int r = 0; r < after.Count(); ++r) {
        const auto found = times.find(after.Int(r, 0));
        const std::int64_t time = after.Int(r, 2);
        if (found != times.end() && found->second != time)
            buckets_.Moved(static_cast<RecordKind>(after.Int(r, 1)), found->second, time);
    }
    return known;
}

// Each reception finds its beacon's id among the new and the known by the body's hash, in
// the server's memory rather than through the index.
std::size_t PgBeaconWriter::AddReceptions(std::int64_t sourceId, const Known& known) {
    const PgRows added = db_.Exec(
        "WITH ids AS (SELECT id, h FROM fresh UNION ALL SELECT * FROM unnest($2::bigint[], $3::bytea[])), "
        "added AS (INSERT INTO reception (source, byte_offset, beacon, rx_time, station, latitude, "
        "longitude, "
        "utc_time) SELECT $1, i.byte_offset, ids.id, i.rx_time, i.station, i.latitude, i.longitude, "
        "i.utc_time "
        "FROM incoming i JOIN ids ON ids.h = i.h RETURNING 1) SELECT count(*) FROM added",
        {PgValue(sourceId), PgValue(known.ids.empty() ? "{}" : known.ids),
         PgValue(known.bodies.empty() ? "{}" : known.bodies)});
    return static_cast<std::size_t>(added.Int(0, 0));
}

} // namespace velkor
