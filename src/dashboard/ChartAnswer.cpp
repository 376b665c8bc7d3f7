/*
 * Answers a chart request. A missing end of the range is filled from the time span of the
 * channel's kind, then the chart query runs. The series is wrapped as JSON with the channel's
 * description, the range, the gap length and the limit lines.
 */
#include "dashboard/ChartAnswer.h"

#include "dashboard/JsonAnswer.h"

namespace velkor::dashboard {
namespace {

nlohmann::json RangeJson(const std::optional<LimitRange>& range) {
    if (!range)
        return nullptr;
    return {{"low", range->low ? nlohmann::json(*range->low) : nlohmann::json(nullptr)},
            {"high", range->high ? nlohmann::json(*range->high) : nlohmann::json(nullptr)}};
}

} // namespace

ArchiveResult<nlohmann::json> ChartAnswer(TelemetryArchive& archive, const LimitSet& limits,
                                          const ChartParameters& request) {
    ChartRequest chart = request.chart;
    if (!request.fromGiven || !request.toGiven) {
        auto span = archive.TimeSpan(ChannelCatalogue::TableOf(chart.channel));
        if (!span)
            return span.Error();
        // An archive with no beacons of the kind counts as the span 0 to 0. Worked: with span
        // 100..500 and only to=300 given, from = min(100, 299) = 100; with only from=600 given, to
        // = max(501, 601) = 601, so the range never comes out empty.
        const BeaconTimeSpan whole = span->value_or(BeaconTimeSpan{0, 0});
        if (!request.fromGiven)
            chart.from = std::min(whole.first, request.toGiven ? chart.to - 1 : whole.first);
        if (!request.toGiven)
            chart.to = std::max(whole.last + 1, chart.from + 1);
    }
    auto series = archive.QueryChart(chart);
    if (!series)
        return series.Error();
    const ChannelLimit& limit = limits.For(chart.channel);
    nlohmann::json answer = ChannelJson(chart.channel);
    answer["from"] = TimeJson(chart.from);
    answer["to"] = TimeJson(chart.to);
    answer["columns"] = chart.columns;
    answer["beaconsInRange"] = series->beaconsInRange;
    answer["gapSeconds"] = kChartGapSeconds;
    answer["limits"] = {{"warn", RangeJson(limit.warning)}, {"alarm", RangeJson(limit.alarm)}};
    answer["times"] = std::move(series->times);
    answer["values"] = std::move(series->values);
    return answer;
}

} // namespace velkor::dashboard
