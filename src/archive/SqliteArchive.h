#pragma once

#include "archive/TelemetryArchive.h"

#include <chrono>
#include <memory>
#include <string>

namespace SQLite {
class Database;
}

namespace velkor {

class SqliteBeaconWriter;

// How an archive file is opened.
struct SqliteArchiveOptions {
    // Writing makes the file (and its folder) when it is missing; reading needs it to exist.
    bool writable = false;
    // How long to wait for another program's write to end before saying the archive is busy.
    std::chrono::milliseconds busyTimeout{5000};
};

// The archive as one SQLite file in WAL mode: a window reads while an import writes, and an
// import cut off at any moment leaves the file consistent, its last batch whole or absent.
// Before anything is written, the file is looked at through a read-only connection: a file
// that is not an archive, is of a newer schema or is read-only is never opened for writing.
class SqliteArchive : public TelemetryArchive {
public:
    static ArchiveResult<std::unique_ptr<SqliteArchive>> Open(const std::string& path,
                                                              const SqliteArchiveOptions& options = {});

    ~SqliteArchive() override;

    const std::string& Location() const override { return path_; }
    ArchiveResult<SourceState> BeginSource(const SourceIdentity& source) override;
    ArchiveResult<SourceState> BeginLiveSource(const std::string& name) override;
    ArchiveResult<BatchCounts> AddBatch(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                                        const SourceProgress& progress) override;
    ArchiveResult<std::unique_ptr<BeaconCursor>> OpenCursor(const BeaconQuery& query) override;
    ArchiveResult<ArchiveInfo> Info() override;
    ArchiveResult<std::optional<BeaconTimeSpan>> TimeSpan(RecordKind kind) override;
    ArchiveResult<std::vector<StationSummary>> Stations() override;
    ArchiveResult<std::vector<std::vector<std::string>>>
    HeardBy(std::span<const std::int64_t> beacons) override;
    // Reads the chart buckets where a range holds far more beacons than the chart has
    // columns; the answer is the one the beacons themselves give.
    ArchiveResult<ChartSeries> QueryChart(const ChartRequest& request) override;

private:
    SqliteArchive(std::string path, std::unique_ptr<SQLite::Database> db, const SqliteArchiveOptions& options,
                  int version);
    ArchiveError Failure(const std::exception& failure) const;

    std::string path_;
    std::unique_ptr<SQLite::Database> db_;
    SqliteArchiveOptions options_;
    int version_;                                // an older archive's, when it is only read
    std::unique_ptr<SqliteBeaconWriter> writer_; // made by the first batch
};

} // namespace velkor
