#pragma once

#include "archive/OpenArchive.h"
#include "archive/TelemetryArchive.h"

#include <memory>
#include <string>

namespace velkor {

class PgBeaconWriter;
class PgConnection;
class PgFailure;

// The archive in a PostgreSQL database that several stations write at the same time and a
// team reads: the same tables, answers and messages as the SQLite file. The first writer
// makes the tables; a reader needs only the right to SELECT them. Messages name it by its URI
// without the password.
class PgArchive : public TelemetryArchive {
public:
    // uri: any libpq connection URI.
    static ArchiveResult<std::unique_ptr<PgArchive>> Open(const std::string& uri,
                                                          const ArchiveOpenOptions& options = {});

    ~PgArchive() override;

    const std::string& Location() const override { return where_; }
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
    // Reads the chart buckets, in the database, as the SQLite archive does.
    ArchiveResult<ChartSeries> QueryChart(const ChartRequest& request) override;

private:
    PgArchive(std::string uri, std::unique_ptr<PgConnection> db, const ArchiveOpenOptions& options,
              int version);
    ArchiveError Failure(const PgFailure& failure) const;

    std::string uri_;
    std::string where_;
    std::unique_ptr<PgConnection> db_;
    ArchiveOpenOptions options_;
    int version_;
    std::unique_ptr<PgBeaconWriter> writer_; // made by the first batch
};

} // namespace velkor
