#include "LoadMessages.h"

#include "intake/RecordingVerdict.h"

#include <algorithm>

namespace velkor::cli {
namespace {

std::size_t ListedTooLong(const LoadResult& result) {
    return static_cast<std::size_t>(
        std::count_if(result.issues.begin(), result.issues.end(),
                      [](const LoadIssue& i) { return i.kind == LoadIssue::Kind::FrameTooLong; }));
}

} // namespace

std::string CountOf(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::vector<std::string> LoadProblemMessages(const RecordingBatch& batch) {
    std::vector<std::string> messages;
    for (const LoadResult& result : batch.Results()) {
        // A picture or an archive given by mistake is told as what it is, instead of by the
        // over-long frames it cuts into.
        if (const RecordingVerdict verdict = RecordingVerdict::Judge(result, result.path);
            verdict.kind != RecordingVerdict::Kind::Recording) {
            messages.push_back(verdict.message);
            continue;
        }
        for (const LoadIssue& issue : result.issues)
            messages.push_back(issue.message);
        // The result lists only the first few over-long frames; the count covers them all.
        const std::size_t unlisted = result.tooLong - std::min(result.tooLong, ListedTooLong(result));
        if (unlisted > 0)
            messages.push_back(result.path + ": " + CountOf(unlisted, "more frame") +
                               " longer than 513 bytes skipped");
    }
    for (const std::string& path : batch.PathsNotLoaded())
        messages.push_back(path + ": not loaded, since a record table filled up before it");
    return messages;
}

} // namespace velkor::cli
