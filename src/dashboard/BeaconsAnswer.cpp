/*
 * Builds the whole /api/beacons answer in one string: the same query and row writers as
 * BeaconRows, without batching, reading the cursor until it reports no more rows.
 */
#include "dashboard/BeaconsAnswer.h"

#include "archive/ArchiveCsv.h"
#include "rows/ArchiveJsonRow.h"
#include "rows/ChannelList.h"

namespace velkor::dashboard {

ArchiveResult<std::string> BeaconsAnswer(TelemetryArchive& archive, const BeaconsRequest& request) {
    const bool csv = request.format == BeaconsRequest::Format::Csv;
    BeaconQuery query;
    query.kind = request.kind;
    query.from = request.from;
    query.to = request.to;
    if (csv)
        query.channels = request.channels.empty() ? ChannelsOfKind(request.kind) : request.channels;
    else
        query.withBodies = true; // the JSON rows are decoded again from the bodies
    auto cursor = archive.OpenCursor(query);
    if (!cursor)
        return cursor.Error();
    std::string out = csv ? ArchiveCsvHeader(query.channels) : std::string();
    BeaconRow row;
    TelemetryRecord scratch;
    // Number starts at 1 and advances only after a row is written, so JSON rows are numbered 1, 2,
    // 3 as in BeaconRows; an error discards the partial output.
    for (std::size_t number = 1;; ++number) {
        auto more = (*cursor)->Next(row);
        if (!more)
            return more.Error();
        if (!*more)
            return out;
        if (csv)
            AppendArchiveCsvRow(out, row, '.');
        else
            out += ArchiveJsonRow(request.kind, number, row, scratch);
    }
}

} // namespace velkor::dashboard
