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

// New beacons in the order of their first reception in the batch (so that ids, which order
// beacons of the same second, follow the recording as in an SQLite archive), each with the
// best time the batch gives it: a reception time before the OBC clock, the earliest first.
std::string InsertNewSql() {
    return "WITH first AS (SELECT DISTINCT ON (h) * FROM incoming ORDER BY h, ord), "
           "best AS (SELECT DISTINCT ON (h) h, time_source, utc_time FROM incoming "
           "ORDER BY h, time_source, utc_time), "
           "inserted AS (INSERT INTO beacon (body_key, kind, utc_time, time_source, receptions, body" +
           ChannelColumns("") + ") SELECT f.body_key, f.kind, b.utc_time, b.time_source, 0, f.body" +
           ChannelColumns("f.") +
           " FROM first f JOIN best b ON b.h = f.h ORDER BY f.ord "
           "ON CONFLICT ((sha256(body))) DO NOTHING RETURNING id, utc_time, sha256(body) AS h) "
           "SELECT i.id, i.utc_time, f.ord FROM inserted i JOIN first f ON f.h = i.h";
}

// The moves of SqliteBeaconWriter: a reception time moves a beacon timed by the OBC clock, or
// one whose time is later.
constexpr const char* kCountSql =
    "WITH counts AS (SELECT h, count(*) AS n FROM incoming GROUP BY h), "
    "best AS (SELECT DISTINCT ON (h) h, time_source AS ts, utc_time AS t FROM incoming "
    "ORDER BY h, time_source, utc_time), "
    "heard AS (SELECT counts.h, n, ts, t FROM counts JOIN best ON best.h = counts.h) "
    "UPDATE beacon b SET receptions = b.receptions + heard.n, "
    "time_source = CASE WHEN heard.ts = 0 AND (b.time_source <> 0 OR heard.t < b.utc_time) "
    "THEN heard.ts ELSE b.time_source END, "
    "utc_time = CASE WHEN heard.ts = 0 AND (b.time_source <> 0 OR heard.t < b.utc_time) "
    "THEN heard.t ELSE b.utc_time END "
    "FROM heard WHERE sha256(b.body) = heard.h RETURNING b.id, b.kind, b.utc_time";

void Pause(int attempt) {
    static thread_local std::minstd_rand random(std::random_device{}());
    const int most = 5 * std::min(attempt + 1, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + static_cast<int>(random() % most)));
}

} // namespace

PgBeaconWriter::PgBeaconWriter(PgConnection& db)
    : db_(db)
    , buckets_(db) {
    db_.Exec(IncomingTable());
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
        CountReceptions();
        AddReceptions(sourceId);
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

// The beacons are locked in the order of their ids first: two writers counting receptions of
// the same beacons then never wait for each other in a circle. The times before and after
// tell which beacons moved, and so which buckets must be summed up again.
void PgBeaconWriter::CountReceptions() {
    const PgRows before =
        db_.Exec("SELECT id, utc_time FROM beacon WHERE sha256(body) IN (SELECT h FROM incoming) "
                 "ORDER BY id FOR UPDATE");
    std::map<std::int64_t, std::int64_t> times;
    for (int r = 0; r < before.Count(); ++r)
        times[before.Int(r, 0)] = before.Int(r, 1);
    const PgRows after = db_.Exec(kCountSql);
    for (int r = 0; r < after.Count(); ++r) {
        const auto found = times.find(after.Int(r, 0));
        const std::int64_t time = after.Int(r, 2);
        if (found != times.end() && found->second != time)
            buckets_.Moved(static_cast<RecordKind>(after.Int(r, 1)), found->second, time);
    }
}

void PgBeaconWriter::AddReceptions(std::int64_t sourceId) {
    db_.Exec("INSERT INTO reception (source, byte_offset, beacon, rx_time, station, latitude, longitude, "
             "utc_time) "
             "SELECT $1, i.byte_offset, b.id, i.rx_time, i.station, i.latitude, i.longitude, i.utc_time "
             "FROM incoming i JOIN beacon b ON sha256(b.body) = i.h",
             {PgValue(sourceId)});
}

} // namespace velkor
