/*
 * Sends a target either to standard output or to a named file, and chains open, write and commit
 * so that the first failure message is returned and the later steps are skipped.
 */
#include "OutputSink.h"

namespace velkor::cli {

std::optional<std::string> OpenOutput(OutputFile& output, const std::string& target) {
    return target == kStandardOutput ? output.OpenStandardOutput() : output.Open(target);
}

std::optional<std::string> WriteOutput(const std::string& target, std::string_view bytes) {
    OutputFile output;
    if (auto failure = OpenOutput(output, target))
        return failure;
    if (auto failure = output.Write(bytes))
        return failure;
    return output.Commit();
}

} // namespace velkor::cli
