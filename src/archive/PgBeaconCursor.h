#pragma once

#include "archive/BeaconCursor.h"
#include "archive/PgConnection.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace velkor {

// A query's answer read through a cursor of the server, a few thousand rows at a time, on a
// connection of its own: its read-only transaction keeps the archive as it was when the
// cursor opened, while the archive's own connection goes on writing or charting.
class PgBeaconCursor : public BeaconCursor {
public:
    // Throws PgFailure; the query must have passed QueryProblem.
    PgBeaconCursor(const std::string& uri, const BeaconQuery& query, std::string where);

    ArchiveResult<bool> Next(BeaconRow& row) override;

private:
    // The next rows from the server, and their beacons' receptions.
    void Fetch();

    PgConnection db_;
    std::size_t channelCount_;
    bool withBodies_;
    bool withReceptions_;
    std::string where_;
    std::unique_ptr<PgRows> rows_;
    std::vector<int> receptions_; // of rows_, by row
    int next_ = 0;
    bool finished_ = false;
};

} // namespace velkor
