/*
 * Builds /api/latest. For each of the two kinds it finds the newest beacon and the one before it,
 * the start of the last pass and the stations that heard the newest. It then writes every channel
 * of that beacon into a table with one entry per channel number, holding its text, value and limit
 * level. Channels of a kind with no beacons keep only the name, unit and kind from ChannelJson.
 * The window's pages, the current time and the no-beacon time complete the answer, and any archive
 * error aborts it whole.
 */
#include "dashboard/LatestAnswer.h"

#include "archive/LastPass.h"
#include "dashboard/ChannelPages.h"
#include "dashboard/JsonAnswer.h"
#include "model/NumberText.h"
#include "rows/ChannelList.h"

#include <optional>
#include <span>

namespace velkor::dashboard {
namespace {

// The newest beacon of a kind and the one before it (for the counters' alarm on change).
struct NewestPair {
    std::optional<BeaconRow> newest;
    std::optional<BeaconRow> before;
};

// Reads back from the kind's last beacon in a window that grows until it holds two beacons
// or reaches the first: a pass is seconds apart, so one short read is the rule.
ArchiveResult<NewestPair> Newest(TelemetryArchive& archive, RecordKind kind, const BeaconTimeSpan& span) {
    BeaconQuery query;
    query.kind = kind;
    query.channels = ChannelsOfKind(kind);
    query.to = span.last + 1;
    // Worked: windows of 3600, 57600 and 921600 seconds are tried in turn, each with a fresh
    // cursor from last minus window to last plus 1. The loop ends once two beacons are found or
    // the window starts at or before the kind's first beacon.
    for (std::int64_t window = 3600;; window *= 16) {
        query.from = span.last - window;
        auto cursor = archive.OpenCursor(query);
        if (!cursor)
            return cursor.Error();
        NewestPair pair;
        BeaconRow row;
        for (;;) {
            auto more = (*cursor)->Next(row);
            if (!more)
                return more.Error();
            if (!*more)
                break;
            // Each row shifts the previous newest into before, so the pair ends as the last two
            // rows the cursor gives.
            pair.before = std::move(pair.newest);
            pair.newest = row;
        }
        if (pair.before || query.from <= span.first)
            return pair;
    }
}

nlohmann::json ValueJson(int channel, double value, std::optional<double> before, const LimitSet& limits) {
    nlohmann::json item = ChannelJson(channel);
    const LimitVerdict verdict = limits.Judge(channel, value, before);
    item["text"] = NumberText(value);
    item["value"] = value;
    item["level"] = LevelName(verdict.level);
    item["limit"] = verdict.limit;
    return item;
}

ArchiveResult<nlohmann::json> KindJson(TelemetryArchive& archive, RecordKind kind, const LimitSet& limits,
                                       nlohmann::json& values) {
    nlohmann::json answer = {{"kind", static_cast<int>(kind)}, {"time", nullptr}};
    auto span = archive.TimeSpan(kind);
    if (!span)
        return span.Error();
    if (!*span)
        return answer;
    auto pair = Newest(archive, kind, **span);
    if (!pair)
        return pair.Error();
    // A span with no beacon found in reach leaves time null, the same answer as an empty kind.
    if (!pair->newest)
        return answer;
    const BeaconRow& newest = *pair->newest;
    auto passStart = LastPassStart(archive, kind, kPassGapSeconds);
    if (!passStart)
        return passStart.Error();
    // HeardBy takes a span of ids; a span of one id yields one list, read with front below.
    auto heard = archive.HeardBy(std::span(&newest.id, 1));
    if (!heard)
        return heard.Error();
    answer["time"] = TimeJson(newest.time.seconds);
    answer["timeSource"] = std::string(TimeSourceName(newest.time.source));
    answer["receptions"] = newest.receptions;
    answer["stations"] = std::move(heard->front());
    answer["first"] = TimeJson((*span)->first);
    answer["lastPassStart"] = TimeJson(*passStart);
    const std::vector<int> channels = ChannelsOfKind(kind);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // Values line up with ChannelsOfKind by index, because the query asked for those channels
        // in that order; with no earlier beacon, before stays empty.
        const std::optional<double> before =
            pair->before ? std::optional(pair->before->values[i]) : std::nullopt;
        values[static_cast<std::size_t>(channels[i])] =
            ValueJson(channels[i], newest.values[i], before, limits);
    }
    return answer;
}

} // namespace

ArchiveResult<nlohmann::json> LatestAnswer(TelemetryArchive& archive, const LimitSet& limits,
                                           std::int64_t now) {
    nlohmann::json values = nlohmann::json::array();
    for (int channel = 0; channel < kChannelCount; ++channel)
        values.push_back(ChannelJson(channel));
    nlohmann::json kinds = nlohmann::json::array();
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        auto kindJson = KindJson(archive, kind, limits, values);
        if (!kindJson)
            return kindJson.Error();
        kinds.push_back(std::move(*kindJson));
    }
    nlohmann::json pages = nlohmann::json::array();
    for (const ChannelPage& page : ChannelPages())
        pages.push_back({{"title", page.title}, {"channels", page.channels}});
    return nlohmann::json{{"now", TimeJson(now)},
                          {"noBeaconMinutes", limits.NoBeaconMinutes()},
                          {"kinds", std::move(kinds)},
                          {"channels", std::move(values)},
                          {"pages", std::move(pages)}};
}

} // namespace velkor::dashboard
