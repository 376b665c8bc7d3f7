// libFuzzer entry: loads the input as one whole recording into fresh tables and checks
// that what the load reports agrees with what it did.
#include "export/CsvTable.h"
#include "export/TlmReport.h"
#include "intake/FrameDispatcher.h"
#include "intake/KissReader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_load: broken invariant: %s\n", what);
        std::abort();
    }
}

std::size_t CountLines(const std::string& listing) {
    std::size_t lines = 0;
    for (std::size_t at = listing.find("\r\n"); at != std::string::npos; at = listing.find("\r\n", at + 2))
        ++lines;
    return lines;
}

// Puts every slot that a load wrote back to its never-written state, so that the store is
// again as a fresh one. A fresh store per input would cost two large allocations each time,
// which under the sanitizers slows the fuzzer down some forty-fold.
void BlankWrittenSlots(velkor::RecordTable& table) {
    const int written = table.Count();
    table.Reset();
    for (int n = 0; n < written; ++n)
        *table.TakeNextSlot() = velkor::TelemetryRecord{};
    table.Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkor;
    const ByteView content(data, size);

    static const auto store = std::make_unique<TelemetryStore>();
    store->ResetCounts(); // as the open command does before its first file
    FrameDispatcher dispatcher(*store);
    const LoadResult result = dispatcher.LoadContent(content, "fuzz.kss");

    const std::vector<Bytes> bodies = SplitKissFrames(content);
    const std::size_t pieces = bodies.size() + result.tooLong;
    Require(result.tableFull ? result.frames <= pieces : result.frames == pieces,
            "every frame body is dispatched or counted as too long unless a table filled up");
    Require(result.kind0 == static_cast<std::size_t>(store->Kind0Records.Count()), "kind-0 count");
    Require(result.kind1 == static_cast<std::size_t>(store->Kind1Records.Count()), "kind-1 count");
    Require(CountLines(dispatcher.DebugListing()) == result.frames - result.timestamps - result.tooLong,
            "one listing line per frame that is neither a timestamp nor too long");
    Require(dispatcher.CurrentRxTime().size() <= 19, "reception time of at most 19 characters");
    Require(result.HasProblems() == (result.tooLong > 0 || result.tableFull), "problems are reported");
    for (const Bytes& body : bodies)
        Require(!body.empty() && body.size() <= 513 && body.size() <= size,
                "bodies are non-empty, within the frame limit and no longer than the input");

    // What the exports make of whatever was decoded.
    const std::string csv = RenderCsvTable(store->Kind0Records);
    Require(csv.size() >= 85, "the table has at least its header");
    const std::string report = RenderTlmReport(ReportLinesFor(*store, 1));
    Require(CountLines(report) == 87, "the report has 87 lines");

    BlankWrittenSlots(store->Kind0Records);
    BlankWrittenSlots(store->Kind1Records);
    return 0;
}
