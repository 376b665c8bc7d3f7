#pragma once

#include "model/TelemetryStore.h"

#include <span>
#include <string>
#include <vector>

namespace velkor {

// One channel line of the report, as the window shows the channel.
struct ReportLine {
    std::string caption;
    std::string value;
    std::string unit;
};

// text followed by blanks up to width characters; a longer text is returned whole.
std::string PadRight(std::string text, int width);

// The 87-line report: title line, 54 "=", an empty line, then one line per channel:
// caption padded to 18, ": ", value, a blank, unit. Lines end in CR LF.
std::string RenderTlmReport(std::span<const ReportLine> lines);

// The 84 report lines for record number n as the record view shows it: catalogue caption
// and unit, and the value text of slot n of each channel's table (empty above its count).
std::vector<ReportLine> ReportLinesFor(const TelemetryStore& store, int n, char decimalSeparator = '.');

} // namespace velkor
