/*
 * Orders and loads a batch of recordings. Paths are sorted case-insensitively with a
 * case-sensitive tie-break. They are then loaded one by one through the dispatcher, with the
 * observer's hooks around each.
 */
#include "intake/RecordingLoader.h"

#include <algorithm>

namespace velkor {
namespace {

unsigned char FoldCase(unsigned char c) {
    // Folds ASCII only: bytes outside A-Z, non-ASCII ones included, compare as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return FoldCase(static_cast<unsigned char>(x)) < FoldCase(static_cast<unsigned char>(y));
    });
}

} // namespace

void SortRecordingPaths(std::vector<std::string>& paths) {
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        if (LessIgnoringCase(a, b))
            return true;
        if (LessIgnoringCase(b, a))
            return false;
        // Only texts equal when folded reach here, so "A.kss" sorts before "a.kss" by byte value,
        // keeping the order total.
        return a < b;
    });
}

std::vector<LoadResult> LoadRecordings(FrameDispatcher& dispatcher, const std::vector<std::string>& paths,
                                       const LoadObserver& observer, const LoadOptions& options) {
    std::vector<LoadResult> results;
    for (const std::string& path : paths) {
        if (observer.beforeFile)
            observer.beforeFile(path);
        results.push_back(dispatcher.LoadRecording(path, options));
        if (observer.afterFile)
            observer.afterFile(results.back());
        if (results.back().tableFull || results.back().cancelled)
            break;
    }
    return results;
}

} // namespace velkor
