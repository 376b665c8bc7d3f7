#include "RunSummary.h"

#include "LoadMessages.h"
#include "TerminalText.h"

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
    // For the terminal: each line escaped (file names and times come from outside), then its end.
    std::string out;
    const auto line = [&out](const std::string& text) {
        out += EscapeControlCharacters(text);
        out += '\n';
    };
    Tally total;
    for (const LoadResult& result : batch.Results()) {
        total.Add(result);
        // An unreadable file has nothing to count: its problem is all there is to say.
        if (result.unreadable) {
            line(result.ProblemSummary());
            continue;
        }
        Tally file;
        file.Add(result);
        line(result.path + ": " + file.Text());
        if (result.HasProblems())
            line("  " + result.ProblemSummary());
    }
    for (const std::string& path : batch.PathsNotLoaded())
        line(path + ": not loaded, since a record table filled up before it");

    line("total: " + CountOf(batch.Paths().size(), "recording") + ", " + total.Text());
    const auto span = ReceptionSpan(batch.Store());
    line(span ? "reception time: " + Latin1ForTerminal(span->first) + " to " + Latin1ForTerminal(span->second)
              : std::string("reception time: none"));
    return out;
}

} // namespace velkor::cli
