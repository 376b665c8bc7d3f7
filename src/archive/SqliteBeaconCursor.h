#pragma once

#include "archive/BeaconCursor.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <string>

namespace velkor {

// A query's answer read row by row from one prepared statement. The statement's read
// transaction keeps the archive as it was when the first row was read.
class SqliteBeaconCursor : public BeaconCursor {
public:
    // Throws SQLite::Exception when the statement cannot be prepared; the query must have
    // passed QueryProblem.
    SqliteBeaconCursor(SQLite::Database& db, const BeaconQuery& query, std::string where,
                       std::chrono::milliseconds busyTimeout);

    ArchiveResult<bool> Next(BeaconRow& row) override;

private:
    SQLite::Statement statement_;
    std::size_t channelCount_;
    bool withBodies_;
    std::string where_;
    std::chrono::milliseconds busyTimeout_;
};

} // namespace velkor
