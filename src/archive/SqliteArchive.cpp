#include "archive/SqliteArchive.h"

#include "archive/ArchivePlace.h"
#include "archive/SqliteBeaconCursor.h"
#include "archive/SqliteBeaconWriter.h"
#include "archive/SqliteChartQuery.h"
#include "archive/SqliteFailure.h"
#include "archive/SqliteReadConnection.h"
#include "archive/SqliteSchema.h"
#include "archive/SqliteTransaction.h"
#include "archive/StationQuery.h"

#include <SQLiteCpp/Statement.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace velkor {
namespace {

int Milliseconds(std::chrono::milliseconds wait) {
    return static_cast<int>(wait.count());
}

// Looks at a file that exists through a connection that cannot write. The look is one read
// transaction: another program making the archive's tables at the same moment is seen before
// or after, never half way (its tables without its mark would pass for another program's).
ArchiveResult<SqliteSchema::Look> LookAt(const std::string& path, const SqliteArchiveOptions& options) {
    try {
        const std::unique_ptr<SQLite::Database> db = OpenForReading(path, options.busyTimeout);
        db->exec("BEGIN");
        const SqliteSchema::Look look = SqliteSchema::Inspect(*db);
        db->exec("COMMIT");
        return look;
    } catch (const std::exception& failure) {
        return SqliteFailure(path, failure, options.busyTimeout);
    }
}

// What the file holds, or why it must be left alone.
ArchiveResult<SqliteSchema::Look> CheckExisting(const std::string& path,
                                                const SqliteArchiveOptions& options) {
    auto look = LookAt(path, options);
    if (!look)
        return look;
    if (auto refusal = SqliteSchema::Refusal(*look, path))
        return *refusal;
    if (!options.writable && look->state == SqliteSchema::State::Empty)
        return ArchiveError{path, "holds no archive yet; import a recording first"};
    if (options.writable && ::access(path.c_str(), W_OK) != 0)
        return ArchiveError{path,
                            "cannot be written (" + std::string(std::strerror(errno)) + "); left as it is"};
    return look;
}

std::optional<ArchiveError> MakeFolder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    if (error)
        return ArchiveError{path, "cannot make its folder (" + error.message() + ")"};
    return std::nullopt;
}

// WAL lets readers go on while an import writes; with it, NORMAL synchronisation still keeps
// every committed batch through a crash of the program (a power cut may lose the last few).
// The page size only takes on a file without tables.
void PrepareForWriting(SQLite::Database& db) {
    db.exec("PRAGMA page_size = 4096");
    db.execAndGet("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = NORMAL");
    db.exec("PRAGMA cache_size = -65536");
}

// Makes the tables when the file has none, or upgrades an older archive; looked at again
// under the write lock, in case another import did either meanwhile.
std::optional<ArchiveError> MakeCurrent(SQLite::Database& db, const std::string& path) {
    SqliteTransaction transaction(db);
    const SqliteSchema::Look look = SqliteSchema::Inspect(db);
    if (auto refusal = SqliteSchema::Refusal(look, path))
        return refusal;
    if (look.state == SqliteSchema::State::Empty)
        SqliteSchema::Create(db);
    else if (look.state == SqliteSchema::State::Older)
        SqliteSchema::Upgrade(db, look.version);
    transaction.Commit();
    return std::nullopt;
}

} // namespace

ArchiveResult<std::unique_ptr<SqliteArchive>> SqliteArchive::Open(const std::string& path,
                                                                  const SqliteArchiveOptions& options) {
    const ArchiveResult<ArchivePlace> place = LookAtArchivePlace(path);
    if (!place)
        return place.Error();
    SqliteSchema::Look found;
    if (*place == ArchivePlace::RegularFile) {
        const auto look = CheckExisting(path, options);
        if (!look)
            return look.Error();
        found = *look;
    } else if (!options.writable) {
        return ArchiveError{path, "no archive here yet; import a recording first"};
    } else if (auto problem = MakeFolder(path)) {
        return *problem;
    }
    try {
        auto db = options.writable
                      ? std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                           Milliseconds(options.busyTimeout))
                      : OpenForReading(path, options.busyTimeout);
        int version = found.version;
        if (options.writable) {
            PrepareForWriting(*db);
            // An archive found current needs no write lock yet: a busy one opens, and says so
            // when it is written.
            const bool current = found.state == SqliteSchema::State::Current;
            if (auto refusal = current ? std::nullopt : MakeCurrent(*db, path))
                return *refusal;
            SqliteSchema::Complete(*db);
            version = SqliteSchema::kVersion;
        }
        return std::unique_ptr<SqliteArchive>(new SqliteArchive(path, std::move(db), options, version));
    } catch (const std::exception& failure) {
        return SqliteFailure(path, failure, options.busyTimeout);
    }
}

SqliteArchive::SqliteArchive(std::string path, std::unique_ptr<SQLite::Database> db,
                             const SqliteArchiveOptions& options, int version)
    : path_(std::move(path))
    , db_(std::move(db))
    , options_(options)
    , version_(version) {}

// The writer's statements end before the connection closes.
SqliteArchive::~SqliteArchive() {
    writer_.reset();
}

ArchiveError SqliteArchive::Failure(const std::exception& failure) const {
    return SqliteFailure(path_, failure, options_.busyTimeout);
}

ArchiveResult<SourceState> SqliteArchive::BeginSource(const SourceIdentity& source) {
    try {
        SqliteTransaction transaction(*db_);
        SQLite::Statement find(*db_, "SELECT id, name, done_offset, complete FROM source "
                                     "WHERE size = ?1 AND digest = ?2");
        find.bind(1, static_cast<std::int64_t>(source.size));
        find.bind(2, static_cast<std::int64_t>(source.digest));
        if (find.executeStep()) {
            return SourceState{find.getColumn(0).getInt64(), find.getColumn(1).getString(),
                               static_cast<std::uint64_t>(find.getColumn(2).getInt64()),
                               find.getColumn(3).getInt() != 0};
        }
        SQLite::Statement add(*db_, "INSERT INTO source (name, size, digest) VALUES (?1, ?2, ?3)");
        add.bind(1, source.name);
        add.bind(2, static_cast<std::int64_t>(source.size));
        add.bind(3, static_cast<std::int64_t>(source.digest));
        add.exec();
        const std::int64_t id = db_->getLastInsertRowid();
        transaction.Commit();
        return SourceState{id, source.name, 0, false};
    } catch (const std::exception& failure) {
        return Failure(failure);
    }
}

ArchiveResult<SourceState> SqliteArchive::BeginLiveSource(const std::string& name) {
    try {
        // Size and digest stay NULL: SQLite's UNIQUE lets any number of such rows be.
        SQLite::Statement add(*db_, "INSERT INTO source (name) VALUES (?1)");
        add.bind(1, name);
        add.exec();
        return SourceState{db_->getLastInsertRowid(), name, 0, false};
    } catch (const std::exception& failure) {
        return Failure(failure);
    }
}

ArchiveResult<BatchCounts> SqliteArchive::AddBatch(std::int64_t sourceId,
                                                   std::span<const ArchivedBeacon> beacons,
                                                   const SourceProgress& progress) {
    try {
        if (!writer_)
            writer_ = std::make_unique<SqliteBeaconWriter>(*db_);
        SqliteTransaction transaction(*db_);
        // Two imports of one recording begun at the same time share its source: what the
        // other stored (before its progress, committed under the same write lock) is passed
        // over here, and its other frames are not counted twice.
        const std::uint64_t storedBefore = writer_->DoneOffset(sourceId);
        BatchCounts counts;
        for (const ArchivedBeacon& beacon : beacons) {
            if (beacon.offset >= storedBefore)
                ++(writer_->Store(sourceId, beacon) ? counts.newBeacons : counts.duplicates);
        }
        writer_->FinishBatch();
        SourceProgress saved = progress;
        if (progress.doneOffset <= storedBefore)
            saved.otherFrames = 0;
        writer_->SaveProgress(sourceId, saved);
        transaction.Commit();
        return counts;
    } catch (const std::exception& failure) {
        // A statement cut off mid-step is made afresh by the next batch.
        writer_.reset();
        db_->tryExec("ROLLBACK");
        return Failure(failure);
    }
}

ArchiveResult<std::unique_ptr<BeaconCursor>> SqliteArchive::OpenCursor(const BeaconQuery& query) {
    if (auto problem = QueryProblem(query))
        return ArchiveError{path_, *problem};
    try {
        return std::unique_ptr<BeaconCursor>(
            std::make_unique<SqliteBeaconCursor>(*db_, query, path_, options_.busyTimeout));
    } catch (const std::exception& failure) {
        return Failure(failure);
    }
}

// An archive read as it was found before version 2 has no chart buckets: it is charted from
// its beacons, as any archive is.
ArchiveResult<ChartSeries> SqliteArchive::QueryChart(const ChartRequest& request) {
    if (!SqliteSchema::HasChartBuckets(version_) || !BucketChartQuery::Handles(request))
        return TelemetryArchive::QueryChart(request);
    try {
        return SqliteChartQuery(*db_, request).Run();
    } catch (const std::exception& failure) {
        return Failure(failure);
    }
}

ArchiveResult<ArchiveInfo> SqliteArchive::Info() {
    try {
        ArchiveInfo info;
        info.location = path_;
        info.schemaVersion = db_->execAndGet("PRAGMA user_version").getInt();
        SQLite::Statement kinds(*db_, "SELECT kind, count(*), sum(time_source), min(utc_time), max(utc_time) "
                                      "FROM beacon GROUP BY kind");
        while (kinds.executeStep()) {
            const int kind = kinds.getColumn(0).getInt();
            if (kind != 0 && kind != 1)
                continue;
            ArchiveInfo::KindSummary& summary = info.kinds[static_cast<std::size_t>(kind)];
            summary.beacons = kinds.getColumn(1).getInt64();
            summary.clockTimed = kinds.getColumn(2).getInt64();
            summary.first = kinds.getColumn(3).getInt64();
            summary.last = kinds.getColumn(4).getInt64();
        }
        info.receptions = db_->execAndGet("SELECT count(*) FROM reception").getInt64();
        info.sources = db_->execAndGet("SELECT count(*) FROM source").getInt64();
        std::error_code error;
        info.fileBytes = std::filesystem::file_size(path_, error);
        if (error)
            info.fileBytes = 0;
        return info;
    } catch (const std::exception& failure) {
        return Failure(failure);
    }
}

ArchiveResult<std::optional<BeaconTimeSpan>> SqliteArchive::TimeSpan(RecordKind kind) {
    try {
        // Each of min() and max() alone is one step down the time index; together in one
        // SELECT they would read all of it.
        SQLite::Statement span(*db_, "SELECT (SELECT min(utc_time) FROM beacon WHERE kind = ?1), "
                                     "(SELECT max(utc_time) FROM beacon WHERE kind = ?1)");
        span.bind(1, static_cast<int>(kind));
        if (!span.executeStep() || span.getColumn(0).isNull() || span.getColumn(1).isNull())
            return std::optional<BeaconTimeSpan>{};
        return std::optional<BeaconTimeSpan>{
            BeaconTimeSpan{span.getColumn(0).getInt64(), span.getColumn(1).getInt64()}};
    } catch (const std::exception& failure) {
        return Failure(failure);
    }
}

} // namespace velkor

namespace velkor {

// Read as one transaction, so that the totals and the locations are of the same moment.
ArchiveResult<std::vector<StationSummary>> SqliteArchive::Stations() {
    try {
        db_->exec("BEGIN");
        std::vector<StationSummary> stations;
        SQLite::Statement totals(*db_, StationQuery::Totals(SqliteSchema::HasStations(version_)));
        while (totals.executeStep()) {
            stations.push_back({totals.getColumn(0).getString(), totals.getColumn(1).getInt64(),
                                totals.getColumn(2).getInt64(), totals.getColumn(3).getInt64(),
                                totals.getColumn(4).getInt64(), std::nullopt});
        }
        if (SqliteSchema::HasStations(version_)) {
            std::map<std::string, StationLocation> latest;
            SQLite::Statement places(*db_, StationQuery::Locations());
            while (places.executeStep()) {
                latest[places.getColumn(0).getString()] =
                    StationLocation{places.getColumn(1).getDouble(), places.getColumn(2).getDouble()};
            }
            for (StationSummary& station : stations) {
                if (const auto found = latest.find(station.station); found != latest.end())
                    station.location = found->second;
            }
        }
        db_->exec("COMMIT");
        return stations;
    } catch (const std::exception& failure) {
        db_->tryExec("ROLLBACK");
        return Failure(failure);
    }
}

// One read transaction, so that every beacon's stations are of the same moment.
ArchiveResult<std::vector<std::vector<std::string>>>
SqliteArchive::HeardBy(std::span<const std::int64_t> beacons) {
    try {
        db_->exec("BEGIN");
        std::vector<std::vector<std::string>> heard(beacons.size());
        SQLite::Statement query(*db_, StationQuery::HeardBy(SqliteSchema::HasStations(version_), "= ?1"));
        for (std::size_t i = 0; i < beacons.size(); ++i) {
            query.reset();
            query.bind(1, static_cast<std::int64_t>(beacons[i]));
            while (query.executeStep())
                heard[i].push_back(query.getColumn(1).getString());
        }
        db_->exec("COMMIT");
        return heard;
    } catch (const std::exception& failure) {
        db_->tryExec("ROLLBACK");
        return Failure(failure);
    }
}

} // namespace velkor
