#include "archive/LastPass.h"

namespace velkor {
namespace {

// First guess for the window read back from the last beacon; it doubles while it holds no
// silence.
constexpr std::int64_t kFirstWindowSeconds = 6 * 3600;

} // namespace

ArchiveResult<std::optional<std::int64_t>> LastPassStart(TelemetryArchive& archive, RecordKind kind,
                                                         std::int64_t gapSeconds) {
    const ArchiveResult<std::optional<BeaconTimeSpan>> span = archive.TimeSpan(kind);
    if (!span)
        return span.Error();
    if (!*span)
        return std::optional<std::int64_t>{};
    const std::int64_t first = (*span)->first;
    const std::int64_t last = (*span)->last;
    for (std::int64_t window = kFirstWindowSeconds;; window *= 2) {
        BeaconQuery query;
        query.kind = kind;
        query.from = last - window > first ? last - window : first;
        query.to = last + 1;
        query.withReceptions = false; // only the times tell the passes apart
        const ArchiveResult<BeaconSeries> series = archive.QuerySeries(query);
        if (!series)
            return series.Error();
        const std::vector<std::int64_t>& times = series->times;
        for (std::size_t i = times.size(); i-- > 1;) {
            if (times[i] - times[i - 1] > gapSeconds)
                return std::optional<std::int64_t>{times[i]};
        }
        if (query.from == first)
            return std::optional<std::int64_t>{first}; // one pass is all there is
    }
}

} // namespace velkor
