#pragma once

#include "archive/ArchiveSource.h"
#include "archive/ArchivedBeacon.h"
#include "archive/PgChartBuckets.h"

#include <cstdint>
#include <span>
#include <string>

namespace velkor {

class PgConnection;

// Stores a batch of receptions into a PostgreSQL archive as one transaction, a few statements
// for the whole batch: the receptions are copied into a temporary table, and the beacons new
// to the archive, the receptions and the times moved earlier follow from it in the server.
// The source's row is locked first, so that two imports of one recording take turns as they
// do in an SQLite file. Other writers may store the same beacons at the same moment: the
// unique index on the bodies keeps each once, and the beacons are locked in the order of
// their ids before their counts change. A deadlock or serialization failure that the server
// still reports rolls the batch back and it is tried again. Throws PgFailure.
class PgBeaconWriter {
public:
    explicit PgBeaconWriter(PgConnection& db);

    BatchCounts Store(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                      const SourceProgress& progress);

private:
    BatchCounts TryStore(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                         const SourceProgress& progress);
    // Copies the receptions at and after the source's stored progress; gives how many.
    std::size_t CopyIn(std::span<const ArchivedBeacon> beacons, std::uint64_t storedBefore);
    // The beacons the archive held already, as arrays for the server ("{1,2}"), with the
    // SHA-256 of their bodies; empty texts when there are none.
    struct Known {
        std::string ids;
        std::string bodies;
    };

    std::size_t InsertNew(std::span<const ArchivedBeacon> beacons);
    Known CountReceptions();
    std::size_t AddReceptions(std::int64_t sourceId, const Known& known);

    PgConnection& db_;
    PgChartBuckets buckets_;
};

} // namespace velkor
