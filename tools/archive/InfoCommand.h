#pragma once

#include "archive/TelemetryArchive.h"

#include <ostream>

namespace velkor::archive_cli {

// Writes what the archive holds on out; a failure on err. Returns the exit status.
int RunInfo(TelemetryArchive& archive, std::ostream& out, std::ostream& err);

} // namespace velkor::archive_cli
