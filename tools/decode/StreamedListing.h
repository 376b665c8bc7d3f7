#pragma once

#include "export/OutputFile.h"
#include "intake/ListingWriter.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace velkor::cli {

// The --listing output, written while the recordings load, so that no listing is ever held
// whole. When it shares standard output with an output that is only written after the load
// (--csv - or --json -), its lines wait in an unnamed temporary file and follow those
// outputs, in the order the decoder has always written them.
class StreamedListing {
public:
    StreamedListing();
    StreamedListing(const StreamedListing&) = delete;
    StreamedListing& operator=(const StreamedListing&) = delete;

    [[nodiscard]] std::optional<std::string> Open(const std::string& target, bool waitForEarlierOutputs);
    ListingSink& Sink() { return writer_; }
    // Writes what waited, then commits the output.
    [[nodiscard]] std::optional<std::string> Finish();
    // Writes nothing more; a replaced file keeps its earlier content.
    void Abandon();

private:
    void Write(std::string_view block);

    OutputFile output_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> waiting_{nullptr, &std::fclose};
    ListingWriter writer_;
    std::optional<std::string> failure_;
};

} // namespace velkor::cli
