#pragma once

#include "intake/FrameDispatcher.h"
#include "intake/ListingSink.h"
#include "intake/LoadResult.h"
#include "model/TelemetryStore.h"

#include <string>
#include <vector>

namespace velkor::cli {

// The recordings of one run, loaded as the window's open command loads a selection: in
// path order with letter case ignored, into one pair of tables reset once, through one
// dispatcher, so a file without timestamp frames carries the reception time of the file
// before it.
class RecordingBatch {
public:
    explicit RecordingBatch(std::vector<std::string> paths);
    RecordingBatch(const RecordingBatch&) = delete;
    RecordingBatch& operator=(const RecordingBatch&) = delete;

    // Loads every recording; "-" is standard input. The listing goes to listing as the
    // frames pass, and is not kept when listing is nullptr.
    void Load(ListingSink* listing = nullptr);

    // In load order.
    const std::vector<std::string>& Paths() const { return paths_; }
    // One result per file that was attempted; a full table ends the load early.
    const std::vector<LoadResult>& Results() const { return results_; }
    // The files after the one whose load filled a table.
    std::vector<std::string> PathsNotLoaded() const;
    // True when every file was read and no table filled up (skipped over-long frames are
    // reported, but the files still loaded).
    bool LoadedEveryFile() const;
    // True when not one of the files could be read.
    bool ReadNone() const;

    const TelemetryStore& Store() const { return store_; }

private:
    std::vector<std::string> paths_;
    TelemetryStore store_;
    FrameDispatcher dispatcher_{store_};
    std::vector<LoadResult> results_;
};

} // namespace velkor::cli
