/*
 * Keeps per-kind read progress and each channel's latest alarm across answers, so each answer
 * reads only the beacons past what it read before. Answer holds mutex_ while Follow, for each
 * kind, picks the span to read and Read judges its rows. Json then sorts the kept alarms and asks
 * the archive which stations heard them.
 */
#include "dashboard/AlarmWatch.h"

#include "dashboard/JsonAnswer.h"
#include "limits/RecordCheck.h"
#include "model/NumberText.h"
#include "rows/ChannelList.h"

#include <algorithm>
#include <vector>

namespace velkor::dashboard {

ArchiveResult<nlohmann::json> AlarmWatch::Answer(TelemetryArchive& archive) {
    const std::lock_guard lock(mutex_);
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
        if (auto failure = Follow(archive, kind))
            return *failure;
    return Json(archive);
}

std::optional<ArchiveError> AlarmWatch::Follow(TelemetryArchive& archive, RecordKind kind) {
    auto span = archive.TimeSpan(kind);
    if (!span)
        return span.Error();
    // Example: readTo 1000 was set when the last beacon was at 999; if the last is now 800, 801 <
    // 1000, so this kind's progress and alarms are dropped. An emptied archive does the same.
    KindProgress& progress = progress_[static_cast<std::size_t>(kind)];
    // An archive that now ends before what was read is another archive: start again.
    if (progress.readTo && (!*span || (*span)->last + 1 < *progress.readTo))
        Forget(kind);
    if (!*span)
        return std::nullopt;
    const std::int64_t from = progress.readTo.value_or((*span)->last - kAlarmLookBackSeconds);
    // readTo is last + 1 after a full read, so with nothing new, from exceeds last and nothing is
    // read.
    if (from > (*span)->last)
        return std::nullopt;
    return Read(archive, kind, from, (*span)->last + 1);
}

std::optional<ArchiveError> AlarmWatch::Read(TelemetryArchive& archive, RecordKind kind, std::int64_t from,
                                             std::int64_t to) {
    BeaconQuery query;
    query.kind = kind;
    query.channels = ChannelsOfKind(kind);
    query.from = from;
    query.to = to;
    auto cursor = archive.OpenCursor(query);
    if (!cursor)
        return cursor.Error();
    KindProgress& progress = progress_[static_cast<std::size_t>(kind)];
    TelemetryRecord record;
    BeaconRow row;
    for (;;) {
        auto more = (*cursor)->Next(row);
        if (!more)
            return more.Error();
        if (!*more)
            break;
        // record is reused row after row, and every row writes all of this kind's channels.
        for (std::size_t i = 0; i < query.channels.size(); ++i)
            record.Values[static_cast<std::size_t>(query.channels[i])] = row.values[i];
        const TelemetryRecord* previous = progress.last ? &*progress.last : nullptr;
        for (ChannelVerdict& verdict : CheckRecord(limits_, kind, record, previous)) {
            const auto channel = static_cast<std::size_t>(verdict.channel);
            // A later row overwrites the channel's entry, so each channel keeps the last alarm in
            // cursor order.
            found_[channel] = FoundAlarm{verdict.channel,        std::move(verdict.verdict),
                                         record.Values[channel], row.time.seconds,
                                         row.receptions,         row.id};
        }
        progress.last = record;
    }
    // This is reached only once the cursor is exhausted; an error part way leaves readTo as it
    // was, so the next answer reads the span again.
    progress.readTo = to;
    return std::nullopt;
}

void AlarmWatch::Forget(RecordKind kind) {
    progress_[static_cast<std::size_t>(kind)] = {};
    // Only alarms of the forgotten kind go; the other kind's stay along with its progress.
    for (auto& alarm : found_)
        if (alarm && ChannelCatalogue::TableOf(alarm->channel) == kind)
            alarm.reset();
}

ArchiveResult<nlohmann::json> AlarmWatch::Json(TelemetryArchive& archive) const {
    std::vector<const FoundAlarm*> alarms;
    for (const auto& alarm : found_)
        if (alarm)
            alarms.push_back(&*alarm);
    // The sort is stable, so equal times keep channel-index order.
    std::stable_sort(alarms.begin(), alarms.end(),
                     [](const FoundAlarm* a, const FoundAlarm* b) { return a->time > b->time; });
    // Built in sorted order, and HeardBy's answer is read by the same index i.
    std::vector<std::int64_t> beacons;
    for (const FoundAlarm* alarm : alarms)
        beacons.push_back(alarm->beacon);
    auto heard = archive.HeardBy(beacons);
    if (!heard)
        return heard.Error();
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < alarms.size(); ++i) {
        const FoundAlarm* alarm = alarms[i];
        nlohmann::json item = ChannelJson(alarm->channel);
        item["text"] = NumberText(alarm->value);
        item["level"] = LevelName(alarm->verdict.level);
        item["limit"] = alarm->verdict.limit;
        item["time"] = TimeJson(alarm->time);
        item["receptions"] = alarm->receptions;
        item["stations"] = std::move((*heard)[i]);
        list.push_back(std::move(item));
    }
    return nlohmann::json{{"alarms", std::move(list)}};
}

} // namespace velkor::dashboard
