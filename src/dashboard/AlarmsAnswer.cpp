/*
 * Answers /api/alarms by rescanning each kind's last week of beacons on every call, keeping no
 * state between calls. ScanKind fills one shared array of latest alarms indexed by channel.
 * AlarmsAnswer then sorts them newest first and turns each into a JSON item.
 */
#include "dashboard/AlarmsAnswer.h"

#include "dashboard/JsonAnswer.h"
#include "limits/RecordCheck.h"
#include "model/NumberText.h"
#include "rows/ChannelList.h"

#include <algorithm>
#include <array>
#include <optional>

namespace velkor::dashboard {
namespace {

struct FoundAlarm {
    ChannelVerdict verdict;
    double value = 0;
    std::int64_t time = 0;
    int receptions = 0;
};

using LatestAlarms = std::array<std::optional<FoundAlarm>, kChannelCount>;

// Judges each beacon of the kind's last week against the one before it, as the window judges
// a record against the record before it in its table, keeping each channel's latest alarm.
std::optional<ArchiveError> ScanKind(TelemetryArchive& archive, RecordKind kind, const LimitSet& limits,
                                     LatestAlarms& found) {
    auto span = archive.TimeSpan(kind);
    if (!span)
        return span.Error();
    // An empty archive for this kind is no error; it just adds no alarms.
    if (!*span)
        return std::nullopt;
    BeaconQuery query;
    query.kind = kind;
    query.channels = ChannelsOfKind(kind);
    // The week is counted back from the kind's own last beacon, so a kind that has been silent for
    // a month still shows its final week.
    query.from = (*span)->last - kAlarmLookBackSeconds;
    auto cursor = archive.OpenCursor(query);
    if (!cursor)
        return cursor.Error();
    TelemetryRecord record;
    TelemetryRecord previous;
    bool havePrevious = false;
    BeaconRow row;
    for (;;) {
        auto more = (*cursor)->Next(row);
        if (!more)
            return more.Error();
        if (!*more)
            return std::nullopt;
        // record is reused between rows; each row writes every channel of the kind, so none of
        // those values survives from an earlier row.
        for (std::size_t i = 0; i < query.channels.size(); ++i)
            record.Values[static_cast<std::size_t>(query.channels[i])] = row.values[i];
        // The first row has no previous record and is judged on its own.
        for (ChannelVerdict& verdict :
             CheckRecord(limits, kind, record, havePrevious ? &previous : nullptr)) {
            const auto channel = static_cast<std::size_t>(verdict.channel);
            // Later rows overwrite, so each channel ends with its latest alarm in cursor order.
            found[channel] =
                FoundAlarm{std::move(verdict), record.Values[channel], row.time.seconds, row.receptions};
        }
        previous = record;
        havePrevious = true;
    }
}

} // namespace

ArchiveResult<nlohmann::json> AlarmsAnswer(TelemetryArchive& archive, const LimitSet& limits) {
    LatestAlarms found;
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
        if (auto failure = ScanKind(archive, kind, limits, found))
            return *failure;
    std::vector<FoundAlarm> alarms;
    for (auto& alarm : found)
        if (alarm)
            alarms.push_back(std::move(*alarm));
    // The sort is stable, so alarms at the same second keep channel-index order.
    std::stable_sort(alarms.begin(), alarms.end(),
                     [](const FoundAlarm& a, const FoundAlarm& b) { return a.time > b.time; });
    nlohmann::json list = nlohmann::json::array();
    for (const FoundAlarm& alarm : alarms) {
        nlohmann::json item = ChannelJson(alarm.verdict.channel);
        item["text"] = NumberText(alarm.value);
        item["level"] = LevelName(alarm.verdict.verdict.level);
        item["limit"] = alarm.verdict.verdict.limit;
        item["time"] = TimeJson(alarm.time);
        item["receptions"] = alarm.receptions;
        list.push_back(std::move(item));
    }
    return nlohmann::json{{"alarms", std::move(list)}};
}

} // namespace velkor::dashboard
