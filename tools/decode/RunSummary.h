#pragma once

#include "RecordingBatch.h"

#include <string>

namespace velkor::cli {

// What a run without outputs prints: one line per recording (frames, beacons of each
// kind, skipped frames, and what went wrong), then the totals and the span of reception
// times of the stored records. Control characters from file names and times are escaped.
std::string RenderRunSummary(const RecordingBatch& batch);

} // namespace velkor::cli
