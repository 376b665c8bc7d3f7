#pragma once

#include "intake/FrameDispatcher.h"

#include <functional>
#include <string>
#include <vector>

namespace velkor {

// Sorts paths into the order in which one open command loads them: alphabetically with
// letter case ignored (A2.kss after a1.kss); equal texts keep a stable, case-sensitive order.
void SortRecordingPaths(std::vector<std::string>& paths);

// Hooks around each file of a multi-file load.
struct LoadObserver {
    std::function<void(const std::string& path)> beforeFile;
    std::function<void(const LoadResult& result)> afterFile;
};

// Loads paths in the given order into the dispatcher's tables, one file after the other,
// each read with options. A file that cannot be read is skipped; a full table, or a load
// the progress callback ended, ends the whole load after that file. Returns one result per
// file that was attempted.
std::vector<LoadResult> LoadRecordings(FrameDispatcher& dispatcher, const std::vector<std::string>& paths,
                                       const LoadObserver& observer = {}, const LoadOptions& options = {});

} // namespace velkor
