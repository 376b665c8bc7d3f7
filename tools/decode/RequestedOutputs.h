#pragma once

#include "CommandLine.h"
#include "RecordingBatch.h"

#include <string>
#include <vector>

namespace velkor::cli {

// Writes every output the options ask for, from what the batch decoded (also after a load
// that stopped early): the CSV table, the JSON lines, the listing, then the reports in the
// order given. Returns one message per output that could not be written; the others are
// written all the same.
std::vector<std::string> WriteRequestedOutputs(const DecodeOptions& options, const RecordingBatch& batch);

} // namespace velkor::cli
