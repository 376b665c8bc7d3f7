/*
 * Lists the outputs the options ask for, checks them against the run's inputs and against each
 * other before anything is written, opens the streamed listing ahead of the load, and after the
 * load renders and writes each output. RunInputs feeds the clash check. RequestedOutputList both
 * feeds that check and fixes the order in which WriteRequestedOutputs writes.
 */
#include "RequestedOutputs.h"

#include "JsonLines.h"
#include "LimitCheck.h"
#ifdef VELKOR_DECODE_LISTEN
#include "ListenInputs.h"
#endif
#include "OutputSink.h"
#include "export/CsvTable.h"
#include "export/TlmReport.h"

#include <cctype>

namespace velkor::cli {
namespace {

std::string ReportOption(const ReportRequest& report) {
    return "--report " + std::to_string(report.recordNumber);
}

// The file name (after the last "/") ends in ".kss", in any letter case.
bool NamedLikeRecording(std::string_view target) {
    // Example: "out/Pass.KSS" has its slash at 3, so the name is "Pass.KSS" and its lowered ending
    // ".kss" matches. A bare ".kss" fails the size test, because no name comes before the
    // extension.
    const std::size_t slash = target.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? target : target.substr(slash + 1);
    constexpr std::string_view kExtension = ".kss";
    if (name.size() <= kExtension.size())
        return false;
    std::string ending(name.substr(name.size() - kExtension.size()));
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == kExtension;
}

// Every file the run reads or, when it listens, stores into.
std::vector<NamedInput> RunInputs(const DecodeOptions& options) {
    std::vector<NamedInput> inputs;
    // A target equal to the standard output dash is labelled standard input, because a recording
    // named that way is read from standard input.
    for (const std::string& recording : options.recordings)
        inputs.push_back({recording, recording == kStandardOutput ? std::string("standard input")
                                                                  : "the recording " + recording});
    // Limits files count as inputs only when the options need limits.
    if (options.NeedsLimits())
        for (const std::string& file : RunLimitsFiles(options))
            inputs.push_back({file, "the limits file " + file});
#ifdef VELKOR_DECODE_LISTEN
    for (NamedInput& input : ListenInputs(options))
        inputs.push_back(std::move(input));
#endif
    return inputs;
}

} // namespace

std::vector<NamedOutput> RequestedOutputList(const DecodeOptions& options) {
    std::vector<NamedOutput> outputs;
    if (options.csvTarget)
        outputs.push_back({*options.csvTarget, "--csv"});
    if (options.jsonTarget)
        outputs.push_back({*options.jsonTarget, "--json"});
    if (options.listingTarget)
        outputs.push_back({*options.listingTarget, "--listing"});
    for (const ReportRequest& report : options.reports)
        outputs.push_back({report.target, ReportOption(report)});
    return outputs;
}

std::optional<std::string> RefuseUnsafeOutputs(const DecodeOptions& options) {
#ifdef VELKOR_DECODE_LISTEN
    // The record folder is checked first, so a bad --record stops the run before the other checks.
    if (auto refusal = RefuseRecordFolder(options))
        return refusal;
#endif
    const std::vector<NamedOutput> outputs = RequestedOutputList(options);
    const std::vector<NamedInput> inputs = RunInputs(options);
#ifdef VELKOR_DECODE_LISTEN
    if (auto refusal = RefuseOutbox(options, inputs))
        return refusal;
#endif
    // Clashes are checked before the name test, so an output that is also an input is reported as
    // a clash even when it is named like a recording.
    if (auto clash = FindOutputClash(inputs, outputs))
        return clash;
    for (const NamedOutput& output : outputs)
        if (NamedLikeRecording(output.target))
            return "output " + output.target + " (" + output.option +
                   ") is named like a recording (*.kss), so FILE may have been left out";
    return std::nullopt;
}

std::unique_ptr<StreamedListing> OpenListing(const DecodeOptions& options,
                                             std::optional<std::string>& failure) {
    if (!options.listingTarget)
        return nullptr;
    // The listing waits in a temporary file only when both it and the CSV or JSON output go to
    // standard output. Those outputs are written after the load, and the listing must follow them.
    const bool sharesStandardOutput =
        *options.listingTarget == kStandardOutput &&
        (options.csvTarget == kStandardOutput || options.jsonTarget == kStandardOutput);
    auto listing = std::make_unique<StreamedListing>();
    // The assignment inside the test leaves the reason in failure for the caller. On failure the
    // listing is destroyed here and nullptr is returned.
    if ((failure = listing->Open(*options.listingTarget, sharesStandardOutput)))
        return nullptr;
    return listing;
}

std::vector<std::string> WriteRequestedOutputs(const DecodeOptions& options, const RecordingBatch& batch,
                                               StreamedListing* listing, const LimitSet* limits) {
    std::vector<std::string> failures;
    // note collects each failure without stopping, so the remaining outputs are still written.
    const auto note = [&](std::optional<std::string> failure) {
        if (failure)
            failures.push_back(std::move(*failure));
    };
    // Each text is rendered only when its output is written, so no two large texts are held at once.
    const TelemetryStore& store = batch.Store();
    const char separator = options.decimalSeparator;

    if (options.csvTarget)
        note(WriteOutput(*options.csvTarget, RenderCsvTable(store.Kind0Records, separator)));
    if (options.jsonTarget)
        note(WriteOutput(*options.jsonTarget, RenderJsonLines(store, limits)));
    // The listing is finished third, after CSV and JSON, which is the order OpenListing's waiting
    // file was set up for.
    if (listing != nullptr)
        note(listing->Finish());
    for (const ReportRequest& report : options.reports)
        note(WriteOutput(report.target,
                         RenderTlmReport(ReportLinesFor(store, report.recordNumber, separator))));
    return failures;
}

} // namespace velkor::cli
