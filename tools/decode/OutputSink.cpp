#include "OutputSink.h"

#include "export/AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velkor::cli {
namespace {

std::optional<std::string> WriteStandardOutput(std::string_view bytes) {
    errno = 0;
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Flushed here so that a closed pipe or full disk shows up against this output.
    if (written != bytes.size() || std::fflush(stdout) != 0)
        return std::string("cannot write standard output: ") + std::strerror(errno != 0 ? errno : EIO);
    return std::nullopt;
}

} // namespace

std::optional<std::string> WriteOutput(const std::string& target, std::string_view bytes) {
    if (target == kStandardOutput)
        return WriteStandardOutput(bytes);
    return WriteFileAtomically(target, bytes);
}

} // namespace velkor::cli
