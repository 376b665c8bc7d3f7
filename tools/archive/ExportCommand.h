#pragma once

#include "ExportRequest.h"
#include "archive/TelemetryArchive.h"

#include <cstddef>
#include <optional>
#include <string>

namespace velkor::archive_cli {

// What an export wrote, or why it stopped.
struct ExportOutcome {
    std::size_t rows = 0;
    std::size_t files = 0;
    std::optional<std::string> failure; // one line naming the archive or the file
};

// Streams the beacons the request selects from the archive into the requested file, standard
// output or day files, row by row: an export of any size holds one block in memory.
ExportOutcome ExportBeacons(TelemetryArchive& archive, const ExportRequest& request);

} // namespace velkor::archive_cli
