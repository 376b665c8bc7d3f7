/*
 * Builds the History window's CSV text by running one cursor query per beacon kind and appending
 * that kind's header and then one row per beacon. A kind with no requested channel is skipped, so
 * the text holds two tables, one, or none when no channel is given. On any archive error the error
 * is returned and the text built so far is discarded.
 */
#include "ui/history/HistoryCsvExport.h"

#include "archive/ArchiveCsv.h"

#include <algorithm>

namespace velkor::ui {

ArchiveResult<std::string> HistoryCsv(TelemetryArchive& archive, const std::vector<int>& channels,
                                      const HistorySpan& span, char decimalSeparator) {
    std::string csv;
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        BeaconQuery query;
        query.kind = kind;
        query.from = span.from;
        query.to = span.to;
        query.withReceptions = false; // a CSV row shows none
        for (const int channel : channels) {
            if (ChannelCatalogue::TableOf(channel) == kind)
                query.channels.push_back(channel);
        }
        if (query.channels.empty())
            continue;
        // The tool names its columns in channel order, whatever order they were asked in.
        std::sort(query.channels.begin(), query.channels.end());
        auto cursor = archive.OpenCursor(query);
        if (!cursor)
            return cursor.Error();
        csv += ArchiveCsvHeader(query.channels);
        BeaconRow row;
        for (;;) {
            // Next gives an error, false at the end, or true with row filled.
            const ArchiveResult<bool> more = (*cursor)->Next(row);
            if (!more)
                return more.Error();
            if (!*more)
                break;
            AppendArchiveCsvRow(csv, row, decimalSeparator);
        }
    }
    return csv;
}

} // namespace velkor::ui
