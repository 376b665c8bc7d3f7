#pragma once

#include "archive/BeaconQuery.h"

#include <span>
#include <string>

namespace velkor {

// The CSV form of an archive export, shared by velkor24-archive and the History window so
// that both write the same bytes for the same beacons.

// The header: "time [UTC]" and each channel's caption with its unit in brackets (none where
// the unit is empty or blank), each field followed by ';', CR LF.
std::string ArchiveCsvHeader(std::span<const int> channels);

// One beacon as a CSV line, as the decoder's table writes values: its UTC time
// "YYYY-MM-DD HH:MM:SS", then each value as "0.00" with the decimal separator.
void AppendArchiveCsvRow(std::string& out, const BeaconRow& row, char decimalSeparator);

} // namespace velkor
