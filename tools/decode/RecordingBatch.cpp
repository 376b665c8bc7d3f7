/*
 * Loads the sorted recordings into one store through one dispatcher, then answers from the
 * results, one per attempted file, whether every file, some files or none were read.
 */
#include "RecordingBatch.h"

#include "intake/RecordingLoader.h"

#include <algorithm>

namespace velkor::cli {

RecordingBatch::RecordingBatch(std::vector<std::string> paths)
    : paths_(std::move(paths)) {
    // Sorting once here fixes the order that Paths, Results and PathsNotLoaded all share.
    SortRecordingPaths(paths_);
}

namespace {

// Where the listing goes when nobody asked for it.
class DiscardedListing : public ListingSink {
public:
    void AddLine(ByteView) override {}
};

} // namespace

void RecordingBatch::Load(ListingSink* listing) {
    // Static, so the fallback sink outlives any dispatcher that points at it.
    static DiscardedListing discarded;
    dispatcher_.SetListingSink(listing != nullptr ? listing : &discarded);
    store_.ResetCounts();
    LoadOptions options;
    options.dashIsStandardInput = true;
    results_ = LoadRecordings(dispatcher_, paths_, {}, options);
}

std::vector<std::string> RecordingBatch::PathsNotLoaded() const {
    // Results stop at the file that filled a table, so the paths past results_.size() were never
    // attempted; min keeps the offset within paths_.
    return {paths_.begin() + static_cast<std::ptrdiff_t>(std::min(results_.size(), paths_.size())),
            paths_.end()};
}

bool RecordingBatch::LoadedEveryFile() const {
    return results_.size() == paths_.size() &&
           std::none_of(results_.begin(), results_.end(),
                        [](const LoadResult& result) { return result.unreadable || result.tableFull; });
}

// A load cut short by a full table has fewer results than paths, so it never counts as reading
// none.
bool RecordingBatch::ReadNone() const {
    return !results_.empty() && results_.size() == paths_.size() &&
           std::all_of(results_.begin(), results_.end(),
                       [](const LoadResult& result) { return result.unreadable; });
}

} // namespace velkor::cli
