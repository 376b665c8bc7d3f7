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
// rather than at the clock, so an archive of last month's passes still shows something.
enum class HistoryPreset { LastPass = 0, Last24Hours, Last7Days, Last30Days, All, Custom };

// What the presets measure from: the first and last beacon time of the kinds on view, and
// where the last pass began.
struct ArchiveExtent {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t lastPassStart = 0;
};

// The range a preset shows; nullopt for Custom, which the user types.
std::optional<HistorySpan> PresetSpan(HistoryPreset preset, const ArchiveExtent& extent);

} // namespace velkor::ui
