#pragma once

#include "archive/BeaconQuery.h"
#include "model/TelemetryRecord.h"

#include <cstddef>
#include <string>

namespace velkor {

// One beacon as a JSON line: the decoder's record object for its body decoded again (slot is
// its number in the export, rx_time its earliest reception time when one is known), with
// "utc_time", "time_source" and "receptions" added. scratch is reused from row to row.
std::string ArchiveJsonRow(RecordKind kind, std::size_t number, const BeaconRow& row,
                           TelemetryRecord& scratch);

} // namespace velkor
