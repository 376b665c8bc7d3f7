#pragma once

#include "RecordingBatch.h"

#include <string>
#include <vector>

namespace velkor::cli {

// "1 frame", "2 frames".
std::string CountOf(std::size_t count, const std::string& noun);

// One line per thing that went wrong in the load, each naming its file: unreadable files,
// files that are no KISS recording (a picture, an archive, an empty file), skipped over-long
// frames, a full table, and the files that a full table kept from loading.
std::vector<std::string> LoadProblemMessages(const RecordingBatch& batch);

} // namespace velkor::cli
