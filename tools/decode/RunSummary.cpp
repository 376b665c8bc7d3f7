#include "RunSummary.h"

#include "JsonLines.h"
#include "LoadMessages.h"

#include <optional>
#include <utility>

namespace velkor::cli {
namespace {

struct Tally {
    std::size_t frames = 0, kind0 = 0, kind1 = 0, skipped = 0;

    void Add(const LoadResult& result) {
        frames += result.frames;
        kind0 += result.kind0;
        kind1 += result.kind1;
        skipped += result.tooLong;
    }
    std::string Text() const {
        return CountOf(frames, "frame") + ", " + CountOf(kind0, "kind-0 beacon") + ", " +
               CountOf(kind1, "kind-1 beacon") + ", " + CountOf(skipped, "frame") + " skipped";
    }
};

// Earliest and latest reception time of the stored records. The times are
// "YYYY-MM-DD HH:MM:SS", whose text order is their time order; records without one
// (decoded before any timestamp frame) do not count.
std::optional<std::pair<std::string, std::string>> ReceptionSpan(const TelemetryStore& store) {
    std::optional<std::pair<std::string, std::string>> span;
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        const RecordTable& table = store.Table(kind);
        for (int slot = 1; slot <= table.Count(); ++slot) {
            const std::string& time = table.Record(slot)->RxTime;
            if (time.empty())
                continue;
            if (!span)
                span.emplace(time, time);
            else if (time < span->first)
                span->first = time;
            else if (time > span->second)
                span->second = time;
        }
    }
    return span;
}

} // namespace

std::string RenderRunSummary(const RecordingBatch& batch) {
    std::string out;
    Tally total;
    for (const LoadResult& result : batch.Results()) {
        total.Add(result);
        // An unreadable file has nothing to count: its problem is all there is to say.
        if (result.unreadable) {
            out += result.ProblemSummary() + "\n";
            continue;
        }
        Tally file;
        file.Add(result);
        out += result.path + ": " + file.Text() + "\n";
        if (result.HasProblems())
            out += "  " + result.ProblemSummary() + "\n";
    }
    for (const std::string& path : batch.PathsNotLoaded())
        out += path + ": not loaded, since a record table filled up before it\n";

    out += "total: " + CountOf(batch.Paths().size(), "recording") + ", " + total.Text() + "\n";
    const auto span = ReceptionSpan(batch.Store());
    out += span ? "reception time: " + Latin1ToUtf8(span->first) + " to " + Latin1ToUtf8(span->second) + "\n"
                : std::string("reception time: none\n");
    return out;
}

} // namespace velkor::cli
