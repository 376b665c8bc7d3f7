/*
 * Builds the one-line problem summary from the recorded issues and counters.
 */
#include "intake/LoadResult.h"

namespace velkor {

std::string LoadResult::ProblemSummary() const {
    std::string summary;
    for (const LoadIssue& issue : issues) {
        if (issue.kind != LoadIssue::Kind::FrameTooLong) {
            summary = issue.message;
            break;
        }
    }
    if (tooLong > 0) {
        const std::string skipped = std::to_string(tooLong) + (tooLong == 1 ? " frame" : " frames") +
                                    " longer than 513 bytes skipped";
        // With no graver issue, the count gets the path as prefix: tooLong 3 gives "a.kss: 3
        // frames longer than 513 bytes skipped".
        summary = summary.empty() ? path + ": " + skipped : summary + "; " + skipped;
    }
    return summary;
}

} // namespace velkor
