#include "archive/PgBeaconWriter.h"

#include "archive/PgConnection.h"
#include "archive/PgCopyBinary.h"
#include "archive/SqliteSchema.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace velkor {
namespace {

constexpr int kAttempts = 50;
// The fields CopyNew gives a beacon: six, then the channels.
constexpr int kBeaconFields = 6 + kChannelCount;
constexpr int kReceptionFields = 8;

// The distinct bodies of a batch, each under the id it takes if new; h is the body's SHA-256,
// computed once, by which the known ones are found.
constexpr const char* kIncomingTable =
    "CREATE TEMP TABLE IF NOT EXISTS incoming_body (id bigint, body bytea, "
    "h bytea GENERATED ALWAYS AS (sha256(body)) STORED) ON COMMIT DELETE ROWS";

// The bodies of the batch that the archive holds already, each through the unique index (the
// subquery is kept apart, OFFSET 0, so that the planner, which knows nothing of the temporary
// table, never reads every beacon of a large archive to hash it).
constexpr const char* kKnownSql = "SELECT i.id, k.id FROM incoming_body i CROSS JOIN LATERAL "
                                  "(SELECT id FROM beacon WHERE sha256(body) = i.h OFFSET 0) AS k";

// The moves of SqliteBeaconWriter: a reception time moves a beacon timed by the OBC clock, or
// one whose time is later. Only the beacons that move are locked, in the order of their ids,
// so that two writers moving the same beacons never wait for each other in a circle; a beacon
// another writer moved meanwhile is looked at again as that writer left it, and passed over
// when it need not move any more.
constexpr const char* kMovingSql =
    "SELECT b.id, b.kind, b.utc_time, u.t FROM beacon b JOIN unnest($1::bigint[], $2::bigint[]) AS u (id, t) "
    "ON b.id = u.id WHERE b.time_source <> 0 OR u.t < b.utc_time ORDER BY b.id FOR UPDATE OF b";
constexpr const char* kMoveSql = "UPDATE beacon b SET time_source = 0, utc_time = u.t FROM "
                                 "unnest($1::bigint[], $2::bigint[]) AS u (id, t) WHERE b.id = u.id";

std::string BeaconCopySql() {
    std::string sql = "COPY beacon (id, body_key, kind, utc_time, time_source, body";
    for (int channel = 0; channel < kChannelCount; ++channel)
        sql += ", " + SqliteSchema::ChannelColumn(channel);
    return sql + ") FROM STDIN (FORMAT binary)";
}

// The body whose id would have been id: ids rise with the bodies.
std::size_t BodyWithId(const std::vector<std::int64_t>& ids, std::int64_t id) {
    return static_cast<std::size_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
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
    db_.Exec(kIncomingTable);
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
        std::vector<std::int64_t> beaconIds =
            expectNew_ ? std::vector<std::int64_t>(ids.size(), 0) : FindKnown(beacons, bodies, ids);
        counts.newBeacons = CopyNew(beacons, bodies, ids, beaconIds);
        expectNew_ = counts.newBeacons == ids.size();
        counts.duplicates = bodies.Receptions() - counts.newBeacons;
        // The receptions before the moves: the beacons that move stay locked from their move
        // to the commit, and every other station moving them waits that long.
        CopyReceptions(sourceId, beacons, bodies, beaconIds);
        MoveKnown(bodies, ids, beaconIds);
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

// Only the bodies go over for this, not the tens of channels of beacons that may be known.
std::vector<std::int64_t> PgBeaconWriter::FindKnown(std::span<const ArchivedBeacon> beacons,
                                                    const BatchBodies& bodies,
                                                    const std::vector<std::int64_t>& ids) {
    PgCopyBinary copy(copyBuffer_);
    for (std::size_t b = 0; b < ids.size(); ++b) {
        const Bytes& body = beacons[bodies.Bodies()[b].first].body;
        copy.Row(2).Int64(ids[b]).Bytes(body.data(), body.size());
    }
    db_.Copy("COPY incoming_body (id, body) FROM STDIN (FORMAT binary)", copy.Finish());
    std::vector<std::int64_t> beaconIds(ids.size(), 0);
    const PgRows known = db_.ExecBinary(kKnownSql);
    for (int r = 0; r < known.Count(); ++r)
        beaconIds[BodyWithId(ids, known.Int(r, 0))] = known.Int(r, 1);
    return beaconIds;
}

// The beacons go straight into their table. A body the archive holds, or one another writer
// stores at the same moment, meets its row in the unique index: this COPY then fails (after
// waiting for the other's transaction), and the batch is tried again, looking for the known
// bodies first.
std::size_t PgBeaconWriter::CopyNew(std::span<const ArchivedBeacon> beacons, const BatchBodies& bodies,
                                    const std::vector<std::int64_t>& ids,
                                    std::vector<std::int64_t>& beaconIds) {
    PgCopyBinary copy(copyBuffer_);
    std::size_t added = 0;
    for (std::size_t b = 0; b < ids.size(); ++b) {
        if (beaconIds[b] != 0)
            continue;
        const BatchBodies::Body& body = bodies.Bodies()[b];
        const ArchivedBeacon& beacon = beacons[body.first];
        copy.Row(kBeaconFields).Int64(ids[b]).Int64(static_cast<std::int64_t>(beacon.key));
        copy.Int16(static_cast<std::int16_t>(beacon.kind))
            .Int64(body.time.seconds)
            .Int16(static_cast<std::int16_t>(body.time.source));
        copy.Bytes(beacon.body.data(), beacon.body.size());
        for (int channel = 0; channel < kChannelCount; ++channel) {
            if (ChannelCatalogue::TableOf(channel) == beacon.kind)
                copy.Real(beacon.record.Values[static_cast<std::size_t>(channel)]);
            else
                copy.Null();
        }
        beaconIds[b] = ids[b];
        const int first = ChartBucket::FirstChannel(beacon.kind);
        buckets_.Added(beacon.kind, {ids[b], body.time.seconds},
                       std::span<const double>(beacon.record.Values)
                           .subspan(static_cast<std::size_t>(first),
                                    static_cast<std::size_t>(ChartBucket::ChannelCount(beacon.kind))));
        ++added;
    }
    if (added == 0)
        return 0;
    try {
        db_.Copy(BeaconCopySql(), copy.Finish());
    } catch (const PgFailure& failure) {
        if (failure.State() == "23505") {
            expectNew_ = false;
            throw PgFailure("40001", "another writer stored a beacon of the batch at the same moment; the "
                                     "batch is tried again");
        }
        throw;
    }
    return added;
}

// Only a batch's reception times move a known beacon; those moved are summed up again in
// the buckets they left and entered.
void PgBeaconWriter::MoveKnown(const BatchBodies& bodies, const std::vector<std::int64_t>& ids,
                               const std::vector<std::int64_t>& beaconIds) {
    std::vector<std::int64_t> known, seconds;
    for (std::size_t b = 0; b < ids.size(); ++b) {
        const BatchBodies::Body& body = bodies.Bodies()[b];
        if (beaconIds[b] == ids[b] || body.time.source != BeaconTimeSource::Reception)
            continue;
        known.push_back(beaconIds[b]);
        seconds.push_back(body.time.seconds);
    }
    if (known.empty())
        return;
    // Locked, the rows that move are the ones the update below moves.
    const PgRows moving = db_.ExecBinary(kMovingSql, {PgValue::Array(known), PgValue::Array(seconds)});
    if (moving.Count() == 0)
        return;
    std::vector<std::int64_t> moved, movedTo;
    for (int r = 0; r < moving.Count(); ++r) {
        moved.push_back(moving.Int(r, 0));
        movedTo.push_back(moving.Int(r, 3));
        buckets_.Moved(static_cast<RecordKind>(moving.Int(r, 1)), moving.Int(r, 2), movedTo.back());
    }
    db_.ExecBinary(kMoveSql, {PgValue::Array(moved), PgValue::Array(movedTo)});
}

void PgBeaconWriter::CopyReceptions(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                                    const BatchBodies& bodies, const std::vector<std::int64_t>& beaconIds) {
    PgCopyBinary copy(copyBuffer_);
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
