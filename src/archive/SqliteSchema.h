#pragma once

#include "archive/ArchiveError.h"

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velkor {

// The archive's tables in an SQLite file, and how a file found on disk is told apart: an
// archive of this schema, an empty file to make one in, or something to leave alone.
class SqliteSchema {
public:
    // Stored as PRAGMA user_version. A later version that stores or decodes differently
    // raises it, and reads older archives' bodies again. 2 added the chart buckets, 3 the
    // receptions' station, location and time.
    static constexpr int kVersion = 3;
    // Stored as PRAGMA application_id: "VK24". Tells an archive from other SQLite files.
    static constexpr std::int32_t kApplicationId = 0x564B3234;

    enum class State {
        Empty,   // no tables at all: a new archive may be made in it
        Current, // an archive this program reads and writes
        Older,   // an archive of an earlier schema: read as it is, upgraded before writing
        Newer,   // an archive of a later schema
        Foreign, // an SQLite file of some other program
        Damaged, // marked as an archive but without its tables
    };
    struct Look {
        State state = State::Empty;
        int version = 0;
    };

    // Reads only; throws SQLite::Exception for a file that is not SQLite or is damaged.
    static Look Inspect(SQLite::Database& db);
    // Why the file must be left alone, or nullopt for Empty, Current and Older; known is the
    // newest version this program writes in that store.
    static std::optional<ArchiveError> Refusal(const Look& look, const std::string& where,
                                               int known = kVersion);
    // Makes the tables in an empty file; the caller holds a write transaction.
    static void Create(SQLite::Database& db);
    // Brings an Older archive of fromVersion to this schema; the caller holds a write
    // transaction. Version 1 gains the chart buckets, summed up from its beacons (seconds for
    // a million); versions 1 and 2 gain the receptions' station columns, empty, and the
    // beacon's time as each reception's.
    static void Upgrade(SQLite::Database& db, int fromVersion);
    // Adds what a current archive may lack without being of another version: the index of
    // the receptions by beacon, which archives made before it was kept lack (and readers do
    // without, scanning the receptions). Only reads when nothing is missing, so a busy
    // archive still opens.
    static void Complete(SQLite::Database& db);
    // Whether an archive of this version keeps chart buckets.
    static bool HasChartBuckets(int version) { return version >= 2; }
    // Whether an archive of this version keeps each reception's station, location and time.
    static bool HasStations(int version) { return version >= 3; }

    // The column that holds a channel's value: "c0" to "c83".
    static std::string ChannelColumn(int channel) { return "c" + std::to_string(channel); }
};

} // namespace velkor
