#pragma once

#include <cstdint>
#include <optional>

namespace velkor::ui {

// A UTC time range of the History window, in seconds: [from, to).
struct HistorySpan {
    std::int64_t from = 0;
    std::int64_t to = 1;

    bool operator==(const HistorySpan&) const = default;
};

// The range presets of the History window. They end at the newest beacon of the archive
// rather than at the clock, so an archive of last month's passes still shows something;
// Follow alone ends at the clock: the last hours up to now, moving on as beacons arrive.
// The numbers are kept in the settings: new presets go at the end.
enum class HistoryPreset { LastPass = 0, Last24Hours, Last7Days, Last30Days, All, Custom, Follow };

// What the presets measure from: the first and last beacon time of the kinds on view, and
// where the last pass began.
struct ArchiveExtent {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t lastPassStart = 0;
};

// The range a preset shows; nullopt for Custom, which the user types, and Follow.
std::optional<HistorySpan> PresetSpan(HistoryPreset preset, const ArchiveExtent& extent);

// Follow's range: the hours up to now (UTC seconds), now inside.
HistorySpan FollowSpan(std::int64_t now, int hours);

} // namespace velkor::ui
