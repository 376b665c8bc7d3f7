/*
 * Passes the listing writer's blocks either straight to the output or, when held back, into an
 * unnamed temporary file that Finish copies out after the earlier outputs. The first failure is
 * kept and stops all further writing.
 */
#include "StreamedListing.h"

#include "OutputSink.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace velkor::cli {

StreamedListing::StreamedListing()
    : writer_([this](std::string_view block) { Write(block); }) {}

std::optional<std::string> StreamedListing::Open(const std::string& target, bool waitForEarlierOutputs) {
    if (waitForEarlierOutputs) {
        // A tmpfile is removed when it is closed, so a held-back listing leaves no file behind.
        waiting_.reset(std::tmpfile());
        if (!waiting_)
            return "cannot keep the listing for standard output: " + std::string(std::strerror(errno));
    }
    return OpenOutput(output_, target);
}

void StreamedListing::Write(std::string_view block) {
    // After a failure every later block is dropped, and Finish reports that first failure.
    if (failure_)
        return;
    if (waiting_) {
        if (std::fwrite(block.data(), 1, block.size(), waiting_.get()) != block.size())
            failure_ = "cannot keep the listing for standard output: " + std::string(std::strerror(errno));
        return;
    }
    failure_ = output_.Write(block);
}

std::optional<std::string> StreamedListing::Finish() {
    // Flush runs first, so the writer's last block passes through Write before the copy or the
    // commit.
    writer_.Flush();
    if (waiting_ && !failure_) {
        std::rewind(waiting_.get());
        std::array<char, 1 << 16> block;
        std::size_t got = 0;
        // Copies in 64 KiB blocks and stops at the first write failure.
        while (!failure_ && (got = std::fread(block.data(), 1, block.size(), waiting_.get())) > 0)
            failure_ = output_.Write(std::string_view(block.data(), got));
        waiting_.reset();
    }
    if (failure_) {
        // On any failure the output is abandoned instead of committed, so a replaced file keeps
        // its earlier content.
        output_.Abandon();
        return failure_;
    }
    return output_.Commit();
}

void StreamedListing::Abandon() {
    output_.Abandon();
    waiting_.reset();
}

} // namespace velkor::cli
