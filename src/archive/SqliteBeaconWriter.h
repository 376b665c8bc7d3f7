#pragma once

#include "archive/ArchiveSource.h"
#include "archive/ArchivedBeacon.h"
#include "archive/SqliteChartBuckets.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <array>
#include <cstdint>

namespace velkor {

// The prepared statements of an import, made once and reused for every reception. Throws
// SQLite::Exception; the caller holds the transaction.
class SqliteBeaconWriter {
public:
    explicit SqliteBeaconWriter(SQLite::Database& db);

    // Stores one reception, and its beacon unless the archive holds it: true when the beacon
    // was new.
    bool Store(std::int64_t sourceId, const ArchivedBeacon& beacon);
    // Brings the chart buckets up to date with the beacons stored since the last call.
    void FinishBatch();
    // Where the source's stored progress stands; another import of the same recording at the
    // same time may have moved it past this one's.
    std::uint64_t DoneOffset(std::int64_t sourceId);
    // Moves the progress on, never back: an import behind another of the same recording
    // leaves the other's progress as it is.
    void SaveProgress(std::int64_t sourceId, const SourceProgress& progress);

private:
    struct Stored {
        std::int64_t id;
        bool isNew;
    };
    Stored StoreBeacon(const ArchivedBeacon& beacon);
    Stored Insert(const ArchivedBeacon& beacon, std::uint64_t key);
    void CountReception(const ArchivedBeacon& beacon, std::int64_t id, std::int64_t time, int source);

    SQLite::Database& db_;
    SQLite::Statement find_;
    std::array<SQLite::Statement, 2> insert_; // by RecordKind
    SQLite::Statement count_;
    SQLite::Statement move_;
    SQLite::Statement reception_;
    SQLite::Statement done_;
    SQLite::Statement progress_;
    SqliteChartBuckets buckets_;
};

} // namespace velkor
