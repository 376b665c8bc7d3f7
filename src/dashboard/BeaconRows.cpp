/*
 * Streams the rows of a beacon query in batches. Open builds the query from the request and opens
 * a cursor on an archive the rows then own. Each Next call appends the pending CSV header once,
 * then up to the asked number of rows, numbering JSON rows from 1 across all batches.
 */
#include "dashboard/BeaconRows.h"

#include "archive/ArchiveCsv.h"
#include "rows/ArchiveJsonRow.h"
#include "rows/ChannelList.h"

namespace velkor::dashboard {

ArchiveResult<std::unique_ptr<BeaconRows>> BeaconRows::Open(std::unique_ptr<TelemetryArchive> archive,
                                                            const BeaconsRequest& request) {
    const bool csv = request.format == BeaconsRequest::Format::Csv;
    BeaconQuery query;
    query.kind = request.kind;
    query.from = request.from;
    query.to = request.to;
    query.withReceptions = !csv; // a CSV row shows none
    if (csv)
        query.channels = request.channels.empty() ? ChannelsOfKind(request.kind) : request.channels;
    else
        query.withBodies = true; // the JSON rows are decoded again from the bodies
    auto cursor = archive->OpenCursor(query);
    if (!cursor)
        return cursor.Error();
    std::string header = csv ? ArchiveCsvHeader(query.channels) : std::string();
    return std::unique_ptr<BeaconRows>(
        new BeaconRows(std::move(archive), std::move(*cursor), request, std::move(header)));
}

BeaconRows::BeaconRows(std::unique_ptr<TelemetryArchive> archive, std::unique_ptr<BeaconCursor> cursor,
                       const BeaconsRequest& request, std::string header)
    : archive_(std::move(archive))
    , cursor_(std::move(cursor))
    , kind_(request.kind)
    , csv_(request.format == BeaconsRequest::Format::Csv)
    , header_(std::move(header)) {}

ArchiveResult<bool> BeaconRows::Next(std::string& out, std::size_t rows) {
    out += header_;
    // Cleared after its first use, so later calls append rows only; a first call with rows of zero
    // still writes the header.
    header_.clear();
    for (std::size_t i = 0; i < rows; ++i) {
        auto more = cursor_->Next(row_);
        if (!more)
            return more.Error();
        if (!*more)
            return false;
        // Incremented before use, so the first JSON row is number 1, as in BeaconsAnswer.
        ++number_;
        if (csv_)
            AppendArchiveCsvRow(out, row_, '.');
        else
            out += ArchiveJsonRow(kind_, number_, row_, scratch_);
    }
    return true;
}

} // namespace velkor::dashboard
