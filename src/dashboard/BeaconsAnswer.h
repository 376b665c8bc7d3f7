#pragma once

#include "archive/ArchiveResult.h"
#include "archive/TelemetryArchive.h"
#include "dashboard/RequestParameters.h"

#include <string>

namespace velkor::dashboard {

// /api/beacons: the rows velkor24-archive export writes for the same kind, range, channels and
// format, byte for byte: CSV with its header (CR LF lines, '.' as the decimal separator), or
// one JSON object per line.
ArchiveResult<std::string> BeaconsAnswer(TelemetryArchive& archive, const BeaconsRequest& request);

} // namespace velkor::dashboard
