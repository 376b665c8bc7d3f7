#pragma once

#include "archive/TelemetryArchive.h"
#include "ui/history/HistorySpan.h"

#include <string>
#include <vector>

namespace velkor::ui {

// The History window's CSV: every beacon of the channels on view over the range on view,
// exactly as "velkor24-archive export --from --to --kind --channels" writes them. Channels of
// both beacon kinds give the kind-0 table, then the kind-1 table, each with its header.
ArchiveResult<std::string> HistoryCsv(TelemetryArchive& archive, const std::vector<int>& channels,
                                      const HistorySpan& span, char decimalSeparator);

} // namespace velkor::ui
