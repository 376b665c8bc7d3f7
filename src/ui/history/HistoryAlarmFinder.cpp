/*
 * Finds alarm-level values by querying the archive once per beacon kind and merging the results.
 * FindAlarms calls ScanKind for kind 0 and then kind 1, both appending to one vector; the merged
 * list is stable-sorted by time and trimmed to `most`, and `cut` records whether anything was
 * dropped.
 */
#include "ui/history/HistoryAlarmFinder.h"

#include <algorithm>
#include <optional>

namespace velkor::ui {
namespace {

ArchiveResult<bool> ScanKind(TelemetryArchive& archive, RecordKind kind, const std::vector<int>& channels,
                             const HistorySpan& span, const LimitSet& limits, std::vector<AlarmRecord>& out) {
    BeaconQuery query;
    query.kind = kind;
    query.from = span.from;
    query.to = span.to;
    query.withReceptions = false; // an alarm tells the value, not who heard it
    for (const int channel : channels) {
        // Channels of another kind, or with no limits set, are never queried or judged.
        if (ChannelCatalogue::TableOf(channel) == kind && limits.For(channel).IsSet())
            query.channels.push_back(channel);
    }
    // false only means there was nothing to ask; FindAlarms checks the result for an error, not
    // for its value.
    if (query.channels.empty())
        return false;
    const ArchiveResult<BeaconSeries> series = archive.QuerySeries(query);
    if (!series)
        return series.Error();
    for (std::size_t c = 0; c < query.channels.size(); ++c) {
        const std::vector<double>& values = series->values[c];
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::optional<double> previous =
                i > 0 ? std::optional<double>(values[i - 1]) : std::nullopt;
            LimitVerdict verdict = limits.Judge(query.channels[c], values[i], previous);
            if (verdict.level == LimitLevel::Alarm)
                out.push_back({series->times[i], query.channels[c], values[i], std::move(verdict.limit)});
        }
    }
    return true;
}

} // namespace

ArchiveResult<AlarmList> FindAlarms(TelemetryArchive& archive, const std::vector<int>& channels,
                                    const HistorySpan& span, const LimitSet& limits, std::size_t most) {
    std::vector<AlarmRecord> found;
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        const ArchiveResult<bool> scanned = ScanKind(archive, kind, channels, span, limits, found);
        if (!scanned)
            return scanned.Error();
    }
    // A stable sort keeps, for equal times, kind-0 records ahead of kind-1 records, and within a
    // kind the order of query.channels.
    std::stable_sort(found.begin(), found.end(),
                     [](const AlarmRecord& a, const AlarmRecord& b) { return a.time < b.time; });
    AlarmList list;
    // With most = 100 and 130 found, cut is true and the 100 earliest are kept; with most = 0, any
    // find gives an empty, cut list.
    list.cut = found.size() > most;
    if (list.cut)
        found.resize(most);
    list.records = std::move(found);
    return list;
}

} // namespace velkor::ui
