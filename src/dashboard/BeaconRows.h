#pragma once

#include "archive/ArchiveResult.h"
#include "archive/TelemetryArchive.h"
#include "dashboard/RequestParameters.h"

#include <cstddef>
#include <memory>
#include <string>

namespace velkor::dashboard {

// The answer of /api/beacons: the rows velkor24-archive export writes for the same kind,
// range, channels and format, byte for byte: CSV with its header (CR LF lines, '.' as the
// decimal separator), or one JSON object per line. Given a batch at a time, so that a year
// of beacons streams to the client instead of being held whole.
class BeaconRows {
public:
    // Opens the query on the archive, which the rows keep until they are done.
    static ArchiveResult<std::unique_ptr<BeaconRows>> Open(std::unique_ptr<TelemetryArchive> archive,
                                                           const BeaconsRequest& request);

    // Appends the CSV header on the first call, then up to `rows` beacons. True while more
    // may follow, false once the last beacon was given.
    ArchiveResult<bool> Next(std::string& out, std::size_t rows);

private:
    BeaconRows(std::unique_ptr<TelemetryArchive> archive, std::unique_ptr<BeaconCursor> cursor,
               const BeaconsRequest& request, std::string header);

    std::unique_ptr<TelemetryArchive> archive_; // outlives the cursor, declared first
    std::unique_ptr<BeaconCursor> cursor_;
    RecordKind kind_;
    bool csv_;
    std::string header_;
    BeaconRow row_;
    TelemetryRecord scratch_;
    std::size_t number_ = 0;
};

} // namespace velkor::dashboard
