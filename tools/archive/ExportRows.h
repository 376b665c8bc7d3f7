#pragma once

#include "archive/BeaconQuery.h"
#include "model/TelemetryRecord.h"

#include <cstddef>
#include <span>
#include <string>

namespace velkor::archive_cli {

// The CSV header of an export: "time [UTC]" and each channel's caption with its unit in
// brackets (none where the unit is empty or blank), each field followed by ';', CR LF.
std::string CsvHeader(std::span<const int> channels);

// One beacon as a CSV line, as the decoder's table writes values: its UTC time
// "YYYY-MM-DD HH:MM:SS", then each value as "0.00" with the decimal separator.
void AppendCsvRow(std::string& out, const BeaconRow& row, char decimalSeparator);

// One beacon as a JSON line: the decoder's record object for its body decoded again (slot is
// its number in the export, rx_time its earliest reception time when one is known), with
// "utc_time", "time_source" and "receptions" added. scratch is reused from row to row.
std::string JsonRow(RecordKind kind, std::size_t number, const BeaconRow& row, TelemetryRecord& scratch);

} // namespace velkor::archive_cli
