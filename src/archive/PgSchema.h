#pragma once

#include "archive/ArchiveError.h"
#include "archive/SqliteSchema.h"

#include <optional>
#include <string>

namespace velkor {

class PgConnection;

// The archive's tables in a PostgreSQL database: the same tables as in an SQLite file
// (source, beacon, reception, the chart buckets), their version in a table of its own
// (velkor24_archive). A beacon is found by the SHA-256 of its body, which a unique index
// keeps once however many writers store it at the same moment.
//
// Unlike the file, a beacon's row holds no count of its receptions: every station that hears
// it adds reception rows only, and counting them in the beacon's row made the stations rewrite
// the same wide rows one after another. Its receptions are counted from their table instead.
class PgSchema {
public:
    // The same numbering as the SQLite file's up to 3 (a database archive began there);
    // 4 took the reception counts out of the beacons.
    static constexpr int kVersion = 4;
    using State = SqliteSchema::State;
    using Look = SqliteSchema::Look;

    // Reads only. A database without the version table is Empty when it holds no tables at
    // all, else Foreign.
    static Look Inspect(PgConnection& db);
    // Why the database must be left alone, or nullopt for Empty, Current and Older.
    static std::optional<ArchiveError> Refusal(const Look& look, const std::string& where);
    // Makes the archive current in one transaction, under a lock that makes a second
    // writer starting at the same moment wait and then find it made.
    static std::optional<ArchiveError> MakeCurrent(PgConnection& db, const std::string& where);
    // Adds what a current archive may lack without being of another version: the index of
    // the receptions by beacon. Only reads when nothing is missing; two writers adding it at
    // once take turns under the same lock as MakeCurrent.
    static void Complete(PgConnection& db);
    // Whether an archive of this version keeps each reception's station, location and time.
    static bool HasStations(int version) { return version >= 3; }

private:
    static Look InspectInSnapshot(PgConnection& db);
    static void Create(PgConnection& db);
    static void Upgrade(PgConnection& db, int fromVersion);
};

} // namespace velkor
