/*
 * Turns the range presets into half-open UTC spans measured from the archive's extent, and works
 * out Follow's span from the clock. Each span ends one second past its newest instant, so that
 * instant lies inside [from, to).
 */
#include "ui/history/HistorySpan.h"

#include <algorithm>

namespace velkor::ui {
namespace {

constexpr std::int64_t kDay = 86400;

// Example: last 1000 and one day (86400 s) give [1000 + 1 - 86400, 1001), exactly a day long with
// the last beacon inside.
HistorySpan EndingAtLast(const ArchiveExtent& extent, std::int64_t seconds) {
    // The last beacon is inside: the range ends one second after it.
    return {extent.last + 1 - seconds, extent.last + 1};
}

} // namespace

std::optional<HistorySpan> PresetSpan(HistoryPreset preset, const ArchiveExtent& extent) {
    switch (preset) {
    case HistoryPreset::LastPass:
        // min keeps the start at or before the last beacon, so the span always holds at least that
        // beacon.
        return HistorySpan{std::min(extent.lastPassStart, extent.last), extent.last + 1};
    case HistoryPreset::Last24Hours:
        return EndingAtLast(extent, kDay);
    case HistoryPreset::Last7Days:
        return EndingAtLast(extent, 7 * kDay);
    case HistoryPreset::Last30Days:
        return EndingAtLast(extent, 30 * kDay);
    case HistoryPreset::All:
        return HistorySpan{extent.first, extent.last + 1};
    case HistoryPreset::Custom:
    case HistoryPreset::Follow:
        break;
    }
    return std::nullopt;
}

HistorySpan FollowSpan(std::int64_t now, int hours) {
    // hours is widened to 64 bits before the multiply. Example: now 7200 with 2 hours gives [1,
    // 7201), 7200 seconds ending just after now.
    return {now + 1 - std::int64_t{hours} * 3600, now + 1};
}

} // namespace velkor::ui
