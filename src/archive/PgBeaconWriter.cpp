#include "archive/PgBeaconWriter.h"

#include "archive/PgConnection.h"
#include "archive/PgCopyBinary.h"
#include "archive/SqliteSchema.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace velkor {
namespace {

constexpr int kAttempts = 50;
// The columns of a body in incoming_beacon that CopyBodies fills: seven, then the channels.
constexpr int kBodyFields = 7 + kChannelCount;
constexpr int kReceptionFields = 8;

std::string ChannelColumns() {
    std::string columns;
    for (int channel = 0; channel < kChannelCount; ++channel)
        columns += ", " + SqliteSchema::ChannelColumn(channel);
    return columns;
}

// The distinct bodies of a batch, each with the id it takes if new; h is the body's SHA-256,
// computed once, by which the known ones are found.
std::string IncomingTable() {
    std::string sql = "CREATE TEMP TABLE IF NOT EXISTS incoming_beacon (id bigint, body_key bigint, "
                      "kind smallint, utc_time bigint, time_source smallint, receptions bigint, body bytea";
    for (int channel = 0; channel < kChannelCount; ++channel)
        sql += ", " + SqliteSchema::ChannelColumn(channel) + " double precision";
    return sql + ", h bytea GENERATED ALWAYS AS (sha256(body)) STORED) ON COMMIT DELETE ROWS";
}

const std::string& BeaconColumns() {
    static const std::string columns =
        "id, body_key, kind, utc_time, time_source, receptions, body" + ChannelColumns();
    return columns;
}

// A body that another writer is storing at the same moment waits for it here, and is then
// one this batch finds among the known. The ids were drawn in the order of the bodies'
// first receptions, so that ids, which order beacons of the same second, follow the
// recording as in an SQLite archive, whatever order the rows go in.
std::string InsertNewSql() {
    return "INSERT INTO beacon (" + BeaconColumns() + ") SELECT " + BeaconColumns() +
           " FROM incoming_beacon ON CONFLICT ((sha256(body))) DO NOTHING RETURNING id";
}

// The beacons of the batch that the archive held already, locked in the order of their ids:
// two writers counting receptions of the same beacons then never wait for each other in a
// circle. $1: the ids the bodies would have taken.
constexpr const char* kKnownSql =
    "SELECT b.id, b.utc_time, i.id FROM incoming_beacon i JOIN beacon b ON sha256(b.body) = i.h "
    "WHERE i.id = ANY($1::bigint[]) ORDER BY b.id FOR UPDATE OF b";

// The moves of SqliteBeaconWriter: a reception time moves a beacon timed by the OBC clock, or
// one whose time is later.
constexpr const char* kCountSql =
    "UPDATE beacon b SET receptions = b.receptions + u.n, "
    "time_source = CASE WHEN u.ts = 0 AND (b.time_source <> 0 OR u.t < b.utc_time) "
    "THEN u.ts ELSE b.time_source END, "
    "utc_time = CASE WHEN u.ts = 0 AND (b.time_source <> 0 OR u.t < b.utc_time) "
    "THEN u.t ELSE b.utc_time END "
    "FROM unnest($1::bigint[], $2::bigint[], $3::smallint[], $4::bigint[]) AS u (id, n, ts, t) "
    "WHERE b.id = u.id RETURNING b.id, b.kind, b.utc_time";

// An array of numbers as the server reads it: "{1,2}".
class ArrayText {
public:
    void Add(std::int64_t number) { text_ += (text_.empty() ? "{" : ",") + std::to_string(number); }
    std::string Text() const { return text_.empty() ? "{}" : text_ + "}"; }

private:
    std::string text_;
};

// The body whose id would have been id: ids rise with the bodies.
std::size_t BodyWithId(const std::vector<std::int64_t>& ids, std::int64_t id) {
    return static_cast<std::size_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
}

void Pause(int attempt) {
    static thread_local std::minstd_rand random(std::random_device{}());
    const int most = 5 * std::min(attempt + 1, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + static_cast<int>(random() % most)));
}

// Temporary tables are kept in the session's own buffers, 8 MB unless told otherwise, and a
// batch's bodies take tens of megabytes: past the buffers they go through the file system.
// It can only be set before the session's first temporary table; a connection that had one
// keeps what it had.
PgConnection& WithTemporaryBuffers(PgConnection& db) {
    try {
        db.Exec("SET temp_buffers = '256MB'");
    } catch (const PgFailure&) {
    }
    return db;
}

} // namespace

PgBeaconWriter::PgBeaconWriter(PgConnection& db)
    : db_(WithTemporaryBuffers(db))
    , buckets_(db) {
    db_.Exec("SET work_mem = '128MB'");
    db_.Exec(IncomingTable());
    sequence_ = db_.Exec("SELECT pg_get_serial_sequence('beacon', 'id')").Text(0, 0);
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
    const BatchBodies bodies(beacons, storedBefore);
    if (bodies.Receptions() > 0) {
        const std::vector<std::int64_t> ids = NewIds(bodies.Bodies().size());
        CopyBodies(beacons, bodies, ids);
        std::vector<std::int64_t> beaconIds(ids.size(), 0);
        counts.newBeacons = InsertNew(beacons, bodies, ids, beaconIds);
        counts.duplicates = bodies.Receptions() - counts.newBeacons;
        if (counts.newBeacons + CountKnown(bodies, ids, beaconIds) != ids.size())
            throw PgFailure("40001",
                            "a beacon of the batch was neither new nor known; the batch is tried again");
        CopyReceptions(sourceId, beacons, bodies, beaconIds);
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

// Other writers draw from the same sequence at the same moment: the numbers are not
// consecutive, only increasing, once sorted.
std::vector<std::int64_t> PgBeaconWriter::NewIds(std::size_t count) {
    const PgRows rows = db_.ExecBinary("SELECT nextval($1::regclass) FROM generate_series(1, $2)",
                                       {PgValue(sequence_), PgValue(static_cast<std::int64_t>(count))});
    std::vector<std::int64_t> ids(static_cast<std::size_t>(rows.Count()));
    for (int r = 0; r < rows.Count(); ++r)
        ids[static_cast<std::size_t>(r)] = rows.Int(r, 0);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void PgBeaconWriter::CopyBodies(std::span<const ArchivedBeacon> beacons, const BatchBodies& bodies,
                                const std::vector<std::int64_t>& ids) {
    PgCopyBinary copy;
    for (std::size_t b = 0; b < ids.size(); ++b) {
        const BatchBodies::Body& body = bodies.Bodies()[b];
        const ArchivedBeacon& beacon = beacons[body.first];
        copy.Row(kBodyFields).Int64(ids[b]).Int64(static_cast<std::int64_t>(beacon.key));
        copy.Int16(static_cast<std::int16_t>(beacon.kind))
            .Int64(body.time.seconds)
            .Int16(static_cast<std::int16_t>(body.time.source))
            .Int64(body.receptions);
        copy.Bytes(beacon.body.data(), beacon.body.size());
        for (int channel = 0; channel < kChannelCount; ++channel) {
            if (ChannelCatalogue::TableOf(channel) == beacon.kind)
                copy.Real(beacon.record.Values[static_cast<std::size_t>(channel)]);
            else
                copy.Null();
        }
    }
    db_.Copy("COPY incoming_beacon (" + BeaconColumns() + ") FROM STDIN (FORMAT binary)", copy.Finish());
}

std::size_t PgBeaconWriter::InsertNew(std::span<const ArchivedBeacon> beacons, const BatchBodies& bodies,
                                      const std::vector<std::int64_t>& ids,
                                      std::vector<std::int64_t>& beaconIds) {
    const PgRows inserted = db_.ExecBinary(InsertNewSql());
    for (int r = 0; r < inserted.Count(); ++r) {
        const std::int64_t id = inserted.Int(r, 0);
        const std::size_t b = BodyWithId(ids, id);
        beaconIds[b] = id;
        const BatchBodies::Body& body = bodies.Bodies()[b];
        const ArchivedBeacon& beacon = beacons[body.first];
        const int first = ChartBucket::FirstChannel(beacon.kind);
        const int count = ChartBucket::ChannelCount(beacon.kind);
        buckets_.Added(beacon.kind, {id, body.time.seconds},
                       std::span<const double>(beacon.record.Values)
                           .subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
    }
    return static_cast<std::size_t>(inserted.Count());
}

// The times before and after tell which beacons moved, and so which buckets must be summed
// up again.
std::size_t PgBeaconWriter::CountKnown(const BatchBodies& bodies, const std::vector<std::int64_t>& ids,
                                       std::vector<std::int64_t>& beaconIds) {
    ArrayText unstored;
    for (std::size_t b = 0; b < ids.size(); ++b) {
        if (beaconIds[b] == 0)
            unstored.Add(ids[b]);
    }
    if (unstored.Text() == "{}")
        return 0;
    const PgRows known = db_.ExecBinary(kKnownSql, {PgValue(unstored.Text())});
    std::map<std::int64_t, std::int64_t> times;
    ArrayText knownIds, receptions, sources, seconds;
    for (int r = 0; r < known.Count(); ++r) {
        const std::size_t b = BodyWithId(ids, known.Int(r, 2));
        const BatchBodies::Body& body = bodies.Bodies()[b];
        beaconIds[b] = known.Int(r, 0);
        times[beaconIds[b]] = known.Int(r, 1);
        knownIds.Add(beaconIds[b]);
        receptions.Add(body.receptions);
        sources.Add(static_cast<std::int64_t>(body.time.source));
        seconds.Add(body.time.seconds);
    }
    const PgRows after = db_.ExecBinary(kCountSql, {PgValue(knownIds.Text()), PgValue(receptions.Text()),
                                                    PgValue(sources.Text()), PgValue(seconds.Text())});
    for (int r = 0; r < after.Count(); ++r) {
        const auto found = times.find(after.Int(r, 0));
        const std::int64_t time = after.Int(r, 2);
        if (found != times.end() && found->second != time)
            buckets_.Moved(static_cast<RecordKind>(after.Int(r, 1)), found->second, time);
    }
    return static_cast<std::size_t>(known.Count());
}

void PgBeaconWriter::CopyReceptions(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                                    const BatchBodies& bodies, const std::vector<std::int64_t>& beaconIds) {
    PgCopyBinary copy;
    for (std::size_t i = 0; i < beacons.size(); ++i) {
        const std::size_t body = bodies.BodyOf()[i];
        if (body == BatchBodies::kPassedOver)
            continue;
        const ArchivedBeacon& beacon = beacons[i];
        copy.Row(kReceptionFields).Int64(sourceId).Int64(static_cast<std::int64_t>(beacon.offset));
        copy.Int64(beaconIds[body]).Text(beacon.record.RxTime);
        if (beacon.station.empty())
            copy.Null();
        else
            copy.Text(beacon.station);
        if (beacon.location)
            copy.Real(beacon.location->latitude).Real(beacon.location->longitude);
        else
            copy.Null().Null();
        copy.Int64(beacon.time.seconds);
    }
    db_.Copy("COPY reception (source, byte_offset, beacon, rx_time, station, latitude, longitude, utc_time) "
             "FROM STDIN (FORMAT binary)",
             copy.Finish());
}

} // namespace velkor
