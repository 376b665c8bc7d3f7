#include "RequestedOutputs.h"

#include "JsonLines.h"
#include "OutputSink.h"
#include "export/CsvTable.h"
#include "export/TlmReport.h"

#include <functional>

namespace velkor::cli {

std::vector<std::string> WriteRequestedOutputs(const DecodeOptions& options, const RecordingBatch& batch) {
    std::vector<std::string> failures;
    // Each text is rendered only when its output is written, so no two large texts are held at once.
    const auto write = [&](const std::string& target, const std::function<std::string()>& render) {
        if (auto failure = WriteOutput(target, render()))
            failures.push_back(std::move(*failure));
    };
    const TelemetryStore& store = batch.Store();
    const char separator = options.decimalSeparator;

    if (options.csvTarget)
        write(*options.csvTarget, [&] { return RenderCsvTable(store.Kind0Records, separator); });
    if (options.jsonTarget)
        write(*options.jsonTarget, [&] { return RenderJsonLines(store); });
    if (options.listingTarget)
        write(*options.listingTarget, [&] { return batch.DebugListing(); });
    for (const ReportRequest& report : options.reports)
        write(report.target,
              [&] { return RenderTlmReport(ReportLinesFor(store, report.recordNumber, separator)); });
    return failures;
}

} // namespace velkor::cli
