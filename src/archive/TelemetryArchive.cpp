#include "archive/TelemetryArchive.h"

namespace velkor {

ArchiveResult<BeaconSeries> TelemetryArchive::QuerySeries(const BeaconQuery& query) {
    auto cursor = OpenCursor(query);
    if (!cursor)
        return cursor.Error();
    BeaconSeries series;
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

} // namespace velkor
