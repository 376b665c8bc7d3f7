// velkor24-decode: decodes KISS recordings as one open command of the window would, and
// writes what it decoded for scripts: a table, JSON lines, the frame listing, reports.

#include "CommandLine.h"
#include "ExitStatus.h"
#include "LoadMessages.h"
#include "OutputSink.h"
#include "RecordingBatch.h"
#include "RequestedOutputs.h"
#include "RunSummary.h"
#include "TerminalText.h"

#include <iostream>

int main(int argc, char** argv) {
    using namespace velkor::cli;
    // An interrupted run leaves no temporary output files behind.
    velkor::InstallTemporaryOutputCleanup();

    const ParsedCommandLine parsed = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.options)
        return parsed.exitStatus;
    const DecodeOptions& options = *parsed.options;
    // Checked before anything is read or written.
    if (const auto refusal = RefuseUnsafeOutputs(options)) {
        std::cerr << MessageLine(*refusal + "; nothing was written");
        return kExitUsage;
    }

    std::vector<std::string> failures;
    std::optional<std::string> listingFailure;
    const std::unique_ptr<StreamedListing> listing = OpenListing(options, listingFailure);
    if (listingFailure)
        failures.push_back(std::move(*listingFailure));

    RecordingBatch batch(options.recordings);
    batch.Load(listing ? &listing->Sink() : nullptr);
    for (const std::string& message : LoadProblemMessages(batch))
        std::cerr << MessageLine(message);

    if (options.WantsOutputs()) {
        // Empty outputs would only replace what earlier runs wrote there.
        if (batch.ReadNone()) {
            if (listing)
                listing->Abandon();
            std::cerr << MessageLine("none of the recordings could be read; nothing was written");
            return kExitFailure;
        }
        for (std::string& failure : WriteRequestedOutputs(options, batch, listing.get()))
            failures.push_back(std::move(failure));
    } else if (auto failure = WriteOutput(std::string(kStandardOutput), RenderRunSummary(batch))) {
        failures.push_back(std::move(*failure));
    }
    for (const std::string& failure : failures)
        std::cerr << MessageLine(failure);

    return batch.LoadedEveryFile() && failures.empty() ? kExitSuccess : kExitFailure;
}
