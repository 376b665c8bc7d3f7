#pragma once

#include "archive/ArchiveSource.h"
#include "archive/ArchivedBeacon.h"
#include "archive/BatchBodies.h"
#include "archive/PgChartBuckets.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velkor {

class PgConnection;

// Stores a batch of receptions into a PostgreSQL archive as one transaction, a few statements
// for the whole batch. The batch's distinct bodies are worked out here (BatchBodies) and only
// the bodies are copied into a temporary table, to find which the archive holds; the new
// beacons are then copied straight into their table under ids drawn beforehand, and the
// receptions, whose beacons' ids are then known here, straight into theirs; a known beacon's
// row changes only when a reception time moves it. The source's row is locked first, so that
// two imports of one recording take turns as they do in an SQLite file. Other writers may
// store the same beacons at the same moment: the unique index on the bodies keeps each once,
// and the beacons that move are locked in the order of their ids. A deadlock, serialization
// failure or body stored by another writer meanwhile rolls the batch back and it is tried
// again. Throws PgFailure.
class PgBeaconWriter {
public:
    explicit PgBeaconWriter(PgConnection& db);

    BatchCounts Store(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                      const SourceProgress& progress);

private:
    BatchCounts TryStore(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                         const SourceProgress& progress);
    // Ids for that many new beacons, in increasing order.
    std::vector<std::int64_t> NewIds(std::size_t count);
    // The beacons' ids of the bodies the archive holds already, 0 for the others.
    std::vector<std::int64_t> FindKnown(std::span<const ArchivedBeacon> beacons, const BatchBodies& bodies,
                                        const std::vector<std::int64_t>& ids);
    // Stores the other bodies as new beacons under their ids; how many.
    std::size_t CopyNew(std::span<const ArchivedBeacon> beacons, const BatchBodies& bodies,
                        const std::vector<std::int64_t>& ids, std::vector<std::int64_t>& beaconIds);
    // Moves the known beacons that the batch's reception times give an earlier time.
    void MoveKnown(const BatchBodies& bodies, const std::vector<std::int64_t>& ids,
                   const std::vector<std::int64_t>& beaconIds);
    void CopyReceptions(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                        const BatchBodies& bodies, const std::vector<std::int64_t>& beaconIds);

    PgConnection& db_;
    PgChartBuckets buckets_;
    std::string sequence_; // of the beacons' ids
    // Whether the next batch is copied without looking for known bodies first: while the
    // batches are all new, as in most of an import, looking would only cost the server
    // time; a batch that meets a known body is tried again, and the writer looks from then
    // on, until a batch is all new again.
    bool expectNew_ = true;
    std::string copyBuffer_; // reused by every batch
};

} // namespace velkor
