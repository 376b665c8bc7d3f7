/*
 * Implements the archive on a PostgreSQL server through one PgConnection held for the archive's
 * life. Open inspects the schema, refuses what it cannot use and, when writing, brings it up to
 * date. The other methods run their statements on that connection and turn each PgFailure into an
 * ArchiveError through Explain. Reads that gather several statements run in one read-only
 * repeatable-read transaction, so their figures agree with each other. Cursors are given the URI
 * rather than this connection.
 */
#include "archive/PgArchive.h"

#include "archive/PgBeaconCursor.h"
#include "archive/PgBeaconWriter.h"
#include "archive/PgChartQuery.h"
#include "archive/PgConnection.h"
#include "archive/PgSchema.h"
#include "archive/StationQuery.h"

#include <algorithm>
#include <map>

namespace velkor {
namespace {

// The user's words for what the server refused; its own text for the rest.
ArchiveError Explain(const std::string& where, const PgFailure& failure) {
    // Two server state codes get wording a user can act on; any other failure keeps the server's
    // own message.
    if (failure.State() == "42501")
        return {where, "cannot be written by this database user (" + std::string(failure.what()) + ")"};
    if (failure.State() == "55P03")
        return {where, "is busy: another program holds what this one must change; try again later"};
    return {where, failure.what()};
}

ArchiveResult<PgSchema::Look> CheckExisting(PgConnection& db, const std::string& where,
                                            const ArchiveOpenOptions& options) {
    // A look that the schema code refuses stops the open. A reader also stops at an empty
    // database, while a writer goes on to create the tables.
    const PgSchema::Look look = PgSchema::Inspect(db);
    if (auto refusal = PgSchema::Refusal(look, where))
        return *refusal;
    if (!options.writable && look.state == PgSchema::State::Empty)
        return ArchiveError{where, "holds no archive yet; import a recording first"};
    return look;
}

} // namespace

ArchiveResult<std::unique_ptr<PgArchive>> PgArchive::Open(const std::string& uri,
                                                          const ArchiveOpenOptions& options) {
    const std::string where = ArchiveDisplayName(uri);
    try {
        // The connection, the inspection and the schema work all sit inside the try, so a
        // PgFailure from any of them becomes an ArchiveError.
        auto db = std::make_unique<PgConnection>(uri);
        const auto look = CheckExisting(*db, where, options);
        if (!look)
            return look.Error();
        int version = look->version;
        // A writer brings a schema that is not current up to date and then records the version it
        // now has; a reader keeps the version it found.
        if (options.writable && look->state != PgSchema::State::Current) {
            if (auto refusal = PgSchema::MakeCurrent(*db, where))
                return *refusal;
            version = PgSchema::kVersion;
        }
        // Runs on every writable open, whether or not the schema was just made current.
        if (options.writable)
            PgSchema::Complete(*db);
        return std::unique_ptr<PgArchive>(new PgArchive(uri, std::move(db), options, version));
    } catch (const PgFailure& failure) {
        return Explain(where, failure);
    }
}

PgArchive::PgArchive(std::string uri, std::unique_ptr<PgConnection> db, const ArchiveOpenOptions& options,
                     int version)
    : uri_(std::move(uri))
    , where_(ArchiveDisplayName(uri_))
    , db_(std::move(db))
    , options_(options)
    , version_(version) {}

PgArchive::~PgArchive() = default;

ArchiveError PgArchive::Failure(const PgFailure& failure) const {
    return Explain(where_, failure);
}

// Two imports of one recording begun at the same moment meet in the unique index: one adds
// the source, the other finds it.
ArchiveResult<SourceState> PgArchive::BeginSource(const SourceIdentity& source) {
    try {
        const PgValue size(static_cast<std::int64_t>(source.size));
        const PgValue digest(static_cast<std::int64_t>(source.digest));
        // When a row of the same size and digest exists, DO NOTHING returns no row, so the count
        // tells a new source from a known one.
        const PgRows added = db_->Exec("INSERT INTO source (name, size, digest) VALUES ($1, $2, $3) "
                                       "ON CONFLICT (size, digest) DO NOTHING RETURNING id",
                                       {PgValue(source.name), size, digest});
        if (added.Count() == 1)
            return SourceState{added.Int(0, 0), source.name, 0, false};
        const PgRows found =
            db_->Exec("SELECT id, name, done_offset, complete FROM source WHERE size = $1 AND digest = $2",
                      {size, digest});
        // Reached when the conflicting row was deleted between the two statements.
        if (found.Count() == 0)
            return ArchiveError{where_, "the recording's source vanished while it was added; try again"};
        // The known source returns its stored name, which may differ from this recording's, along
        // with its done offset and complete flag. The import resumes from that offset or stops.
        return SourceState{found.Int(0, 0), found.Text(0, 1), static_cast<std::uint64_t>(found.Int(0, 2)),
                           found.Int(0, 3) != 0};
    } catch (const PgFailure& failure) {
        return Failure(failure);
    }
}

ArchiveResult<SourceState> PgArchive::BeginLiveSource(const std::string& name) {
    try {
        // Without size and digest the unique index never matches, so every call adds a new source.
        const PgRows added = db_->Exec("INSERT INTO source (name) VALUES ($1) RETURNING id", {PgValue(name)});
        return SourceState{added.Int(0, 0), name, 0, false};
    } catch (const PgFailure& failure) {
        return Failure(failure);
    }
}

ArchiveResult<BatchCounts> PgArchive::AddBatch(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                                               const SourceProgress& progress) {
    try {
        // Made at the first batch and kept, so later batches reuse the same writer.
        if (!writer_)
            writer_ = std::make_unique<PgBeaconWriter>(*db_);
        return writer_->Store(sourceId, beacons, progress);
    } catch (const PgFailure& failure) {
        return Failure(failure);
    }
}

ArchiveResult<std::unique_ptr<BeaconCursor>> PgArchive::OpenCursor(const BeaconQuery& query) {
    // A query the shared checks reject fails before the server is contacted.
    if (auto problem = QueryProblem(query))
        return ArchiveError{where_, *problem};
    try {
        return std::unique_ptr<BeaconCursor>(std::make_unique<PgBeaconCursor>(uri_, query, where_));
    } catch (const PgFailure& failure) {
        return Failure(failure);
    }
}

ArchiveResult<ChartSeries> PgArchive::QueryChart(const ChartRequest& request) {
    // Requests the bucket query cannot serve go to the general implementation in TelemetryArchive.
    if (!BucketChartQuery::Handles(request))
        return TelemetryArchive::QueryChart(request);
    try {
        return PgChartQuery(*db_, request).Run();
    } catch (const PgFailure& failure) {
        return Failure(failure);
    }
}

// fileBytes is the database's size on the server.
ArchiveResult<ArchiveInfo> PgArchive::Info() {
    try {
        // The counts below come from one snapshot, so beacons added meanwhile cannot make them
        // disagree.
        db_->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        ArchiveInfo info;
        info.location = where_;
        info.onServer = true;
        info.schemaVersion = version_;
        const PgRows kinds =
            db_->Exec("SELECT kind, count(*), sum(time_source), min(utc_time), max(utc_time) "
                      "FROM beacon GROUP BY kind");
        for (int r = 0; r < kinds.Count(); ++r) {
            const std::int64_t kind = kinds.Int(r, 0);
            // Only kinds 0 and 1 have a slot in info.kinds, so rows of any other kind are skipped.
            if (kind != 0 && kind != 1)
                continue;
            ArchiveInfo::KindSummary& summary = info.kinds[static_cast<std::size_t>(kind)];
            summary.beacons = kinds.Int(r, 1);
            // The sum of time_source over the kind is taken as its count of clock-timed beacons.
            summary.clockTimed = kinds.Int(r, 2);
            summary.first = kinds.Int(r, 3);
            summary.last = kinds.Int(r, 4);
        }
        info.receptions = db_->Exec("SELECT count(*) FROM reception").Int(0, 0);
        info.sources = db_->Exec("SELECT count(*) FROM source").Int(0, 0);
        info.fileBytes =
            static_cast<std::uint64_t>(db_->Exec("SELECT pg_database_size(current_database())").Int(0, 0));
        db_->Exec("COMMIT");
        return info;
    } catch (const PgFailure& failure) {
        // A failed statement leaves the transaction aborted; rolling back lets the connection take
        // the next statement.
        db_->Rollback();
        return Failure(failure);
    }
}

ArchiveResult<std::optional<BeaconTimeSpan>> PgArchive::TimeSpan(RecordKind kind) {
    try {
        const PgRows span = db_->Exec("SELECT (SELECT min(utc_time) FROM beacon WHERE kind = $1), "
                                      "(SELECT max(utc_time) FROM beacon WHERE kind = $1)",
                                      {PgValue(static_cast<std::int64_t>(kind))});
        // min and max over no rows are NULL, so a kind without beacons gives nullopt.
        if (span.IsNull(0, 0) || span.IsNull(0, 1))
            return std::optional<BeaconTimeSpan>{};
        return std::optional<BeaconTimeSpan>{BeaconTimeSpan{span.Int(0, 0), span.Int(0, 1)}};
    } catch (const PgFailure& failure) {
        return Failure(failure);
    }
}

// Ordered here by the bytes of the names, as the SQLite archive orders them: the server's
// collation may order otherwise.
ArchiveResult<std::vector<StationSummary>> PgArchive::Stations() {
    try {
        db_->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        std::vector<StationSummary> stations;
        // Older schemas have no station columns; then only the totals are read and every location
        // stays empty.
        const bool withColumns = PgSchema::HasStations(version_);
        const PgRows totals = db_->Exec(StationQuery::Totals(withColumns));
        for (int r = 0; r < totals.Count(); ++r)
            stations.push_back({totals.Text(r, 0), totals.Int(r, 1), totals.Int(r, 2), totals.Int(r, 3),
                                totals.Int(r, 4), std::nullopt});
        if (withColumns) {
            std::map<std::string, StationLocation> latest;
            const PgRows places = db_->Exec(StationQuery::Locations());
            for (int r = 0; r < places.Count(); ++r)
                latest[places.Text(r, 0)] = StationLocation{places.Real(r, 1), places.Real(r, 2)};
            for (StationSummary& station : stations) {
                if (const auto found = latest.find(station.station); found != latest.end())
                    station.location = found->second;
            }
        }
        db_->Exec("COMMIT");
        // std::string compares by unsigned byte value, so the order does not depend on the
        // server's collation.
        std::sort(stations.begin(), stations.end(),
                  [](const StationSummary& a, const StationSummary& b) { return a.station < b.station; });
        return stations;
    } catch (const PgFailure& failure) {
        db_->Rollback();
        return Failure(failure);
    }
}

// All the beacons in one statement: the ids go over as one array.
ArchiveResult<std::vector<std::vector<std::string>>>
PgArchive::HeardBy(std::span<const std::int64_t> beacons) {
    std::vector<std::vector<std::string>> heard(beacons.size());
    // With no ids, no statement is sent and the empty result goes back at once.
    if (beacons.empty())
        return heard;
    try {
        const PgRows rows =
            db_->Exec(StationQuery::HeardBy(PgSchema::HasStations(version_), "= ANY($1::bigint[])"),
                      {PgValue::Array(beacons)});
        // Each row is matched to every position holding its beacon id, so an id listed twice gets
        // the stations at both places. The matching costs rows times ids.
        for (int r = 0; r < rows.Count(); ++r) {
            for (std::size_t i = 0; i < beacons.size(); ++i)
                if (beacons[i] == rows.Int(r, 0))
                    heard[i].push_back(rows.Text(r, 1));
        }
        return heard;
    } catch (const PgFailure& failure) {
        return Failure(failure);
    }
}

} // namespace velkor
