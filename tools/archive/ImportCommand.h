#pragma once

#include "archive/TelemetryArchive.h"

#include <ostream>
#include <string>
#include <vector>

namespace velkor::archive_cli {

// Imports the recordings one by one: a line per recording and a total on out, progress of
// long imports and every problem on err. A recording that cannot be read is skipped; an
// archive that fails ends the run. Returns the exit status.
int RunImport(TelemetryArchive& archive, const std::vector<std::string>& recordings, std::ostream& out,
              std::ostream& err);

} // namespace velkor::archive_cli
