#include "archive/TelemetryArchive.h"

#include "model/MinMaxDecimation.h"

namespace velkor {

// Gathers the cursor's rows into columns and stops at the first false from Next. A failure partway
// through drops every row gathered so far.
ArchiveResult<BeaconSeries> TelemetryArchive::QuerySeries(const BeaconQuery& query) {
    auto cursor = OpenCursor(query);
    if (!cursor)
        return cursor.Error();
    BeaconSeries series;
    // Makes one value column per requested channel, filled in the order of row.values.
    series.values.resize(query.channels.size());
    BeaconRow row;
    for (;;) {
        const ArchiveResult<bool> more = (*cursor)->Next(row);
        if (!more)
            return more.Error();
        if (!*more)
            return series;
        series.times.push_back(row.time.seconds);
        series.timeSources.push_back(row.time.source);
        series.receptions.push_back(row.receptions);
        for (std::size_t c = 0; c < row.values.size(); ++c)
            series.values[c].push_back(row.values[c]);
    }
}

// Checks the channel, reads all its beacons in the range through QuerySeries, then keeps only the
// indexes MinMaxDecimate picks for the request's columns.
ArchiveResult<ChartSeries> TelemetryArchive::QueryChart(const ChartRequest& request) {
    if (!ChannelCatalogue::IsValid(request.channel))
        return ArchiveError{Location(), "there is no channel " + std::to_string(request.channel)};
    BeaconQuery query;
    query.kind = ChannelCatalogue::TableOf(request.channel);
    query.from = request.from;
    query.to = request.to;
    query.channels = {request.channel};
    ArchiveResult<BeaconSeries> all = QuerySeries(query);
    if (!all)
        return all.Error();
    ChartSeries chart;
    // Counts every beacon in the range before decimation, not just the points drawn.
    chart.beaconsInRange = static_cast<std::int64_t>(all->times.size());
    for (const std::size_t i :
         MinMaxDecimate(all->times, all->values[0], request.from, request.to, request.columns)) {
        chart.times.push_back(all->times[i]);
        chart.values.push_back(all->values[0][i]);
        chart.timeSources.push_back(all->timeSources[i]);
        chart.receptions.push_back(all->receptions[i]);
    }
    return chart;
}

} // namespace velkor
