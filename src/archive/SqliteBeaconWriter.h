#pragma once

#include "archive/ArchiveSource.h"
#include "archive/ArchivedBeacon.h"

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
    void SaveProgress(std::int64_t sourceId, const SourceProgress& progress);

private:
    struct Stored {
        std::int64_t id;
        bool isNew;
    };
    Stored StoreBeacon(const ArchivedBeacon& beacon);

    std::array<SQLite::Statement, 2> upsert_; // by RecordKind
    SQLite::Statement reception_;
    SQLite::Statement progress_;
};

} // namespace velkor
