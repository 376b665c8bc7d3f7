#pragma once

#include "archive/ArchiveInfo.h"
#include "archive/ArchiveResult.h"
#include "archive/ArchiveSource.h"
#include "archive/ArchivedBeacon.h"
#include "archive/BeaconCursor.h"
#include "archive/BeaconQuery.h"
#include "archive/ChartSeries.h"
#include "archive/StationSummary.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velkor {

struct BeaconTimeSpan {
    std::int64_t first = 0; // UTC seconds
    std::int64_t last = 0;
};

// A persistent store of beacons: each distinct frame body once, with every reception of it
// (source, place, reception time), its decoded channel values and one UTC time. Callers see
// only this interface, so that another store (a shared database server) can take the
// file's place. Nothing here throws; every failure is an ArchiveError naming the archive.
class TelemetryArchive {
public:
    virtual ~TelemetryArchive() = default;

    // Where the archive is, as messages name it: its file, or later its server.
    virtual const std::string& Location() const = 0;

    // The source's state, adding it when the archive does not know it yet.
    virtual ArchiveResult<SourceState> BeginSource(const SourceIdentity& source) = 0;
    // A new source for one live connection, named as given ("live host:port ..."): it has
    // no content to be known by, so every call adds one.
    virtual ArchiveResult<SourceState> BeginLiveSource(const std::string& name) = 0;
    // Stores a batch of receptions from one source as one transaction, together with how far
    // the source got: after a crash the batch is there whole or not at all. A beacon already
    // held gains a reception, and its time moves to an earlier reception time.
    virtual ArchiveResult<BatchCounts> AddBatch(std::int64_t sourceId,
                                                std::span<const ArchivedBeacon> beacons,
                                                const SourceProgress& progress) = 0;

    virtual ArchiveResult<std::unique_ptr<BeaconCursor>> OpenCursor(const BeaconQuery& query) = 0;
    virtual ArchiveResult<ArchiveInfo> Info() = 0;
    // The UTC times of the first and last beacon of a kind, nullopt when it holds none: what
    // a chart's ranges need, without Info()'s counting of every beacon.
    virtual ArchiveResult<std::optional<BeaconTimeSpan>> TimeSpan(RecordKind kind) = 0;
    // The stations that heard the archive's beacons, by name: a reception without a callsign
    // counts for its source (a recording's path, a live connection's name).
    virtual ArchiveResult<std::vector<StationSummary>> Stations() = 0;
    // For each beacon (BeaconRow::id), the stations that heard it, named as Stations() names
    // them, each once, in the order they first heard it; an empty list for a beacon the
    // archive does not hold. One look up an index per beacon: for the few beacons a screen
    // shows, not for an export.
    virtual ArchiveResult<std::vector<std::vector<std::string>>>
    HeardBy(std::span<const std::int64_t> beacons) = 0;

    // The whole answer to a query at once, by columns: for a chart of a few channels.
    ArchiveResult<BeaconSeries> QuerySeries(const BeaconQuery& query);
    // What a chart of one channel draws over a range: decimated to its pixel columns.
    virtual ArchiveResult<ChartSeries> QueryChart(const ChartRequest& request);
};

} // namespace velkor
