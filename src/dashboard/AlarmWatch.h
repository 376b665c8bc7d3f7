#pragma once

#include "archive/ArchiveResult.h"
#include "archive/TelemetryArchive.h"
#include "limits/LimitSet.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

namespace velkor::dashboard {

// How far back from a kind's last beacon the first look goes: a week of beacons, and an alarm
// older than that is history, not news.
inline constexpr std::int64_t kAlarmLookBackSeconds = 7 * 86400;

// The answer of /api/alarms: for each channel that was outside its limits, its latest such
// value with level, limit, time, receptions and the stations that heard it; newest first.
// Each beacon is judged against the one before it, as the window judges a record against the
// record before it in its table.
// The first answer reads the last week; later ones read only the beacons that came since, so
// screens polling every few seconds cost the archive next to nothing. A beacon that arrives
// with a time before the newest one already read is not judged.
class AlarmWatch {
public:
    explicit AlarmWatch(const LimitSet& limits)
        : limits_(limits) {}

    ArchiveResult<nlohmann::json> Answer(TelemetryArchive& archive);

private:
    struct FoundAlarm {
        int channel = 0;
        LimitVerdict verdict;
        double value = 0;
        std::int64_t time = 0;
        int receptions = 0;
        std::int64_t beacon = 0; // its id, for the stations that heard it
    };
    // How far each kind has been read, and its last beacon's values for the next one.
    struct KindProgress {
        std::optional<std::int64_t> readTo; // exclusive
        std::optional<TelemetryRecord> last;
    };

    std::optional<ArchiveError> Follow(TelemetryArchive& archive, RecordKind kind);
    std::optional<ArchiveError> Read(TelemetryArchive& archive, RecordKind kind, std::int64_t from,
                                     std::int64_t to);
    void Forget(RecordKind kind);
    // The stations are asked for on every answer: a beacon may be heard by more since.
    ArchiveResult<nlohmann::json> Json(TelemetryArchive& archive) const;

    const LimitSet& limits_;
    std::mutex mutex_;
    std::array<std::optional<FoundAlarm>, kChannelCount> found_;
    std::array<KindProgress, 2> progress_;
};

} // namespace velkor::dashboard
