// velkor24-decode: decodes KISS recordings as one open command of the window would, and
// writes what it decoded for scripts: a table, JSON lines, the frame listing, reports. With
// --listen it receives live from a modem instead (ListenRun).

#include "CommandLine.h"
#include "ExitStatus.h"
#include "LimitCheck.h"
#ifdef VELKOR_DECODE_LISTEN
#include "ListenRun.h"
#include "ShareRun.h"
#endif
#include "LoadMessages.h"
#include "OutputSink.h"
#include "RecordingBatch.h"
#include "RequestedOutputs.h"
#include "RunSummary.h"
#include "TerminalText.h"

#include <iostream>

namespace {

// The limits of the run, when the run needs them; what was wrong in the limits file goes to
// standard error. False when --limits names a file that cannot be read.
bool LoadLimitsOfRun(const velkor::cli::DecodeOptions& options, std::optional<velkor::LimitSet>& limits) {
    using namespace velkor::cli;
    if (!options.NeedsLimits())
        return true;
    std::string failure;
    std::optional<velkor::LoadedLimits> loaded = LoadRunLimits(options, failure);
    if (!loaded) {
        std::cerr << MessageLine(failure);
        return false;
    }
    for (const std::string& note : loaded->notes)
        std::cerr << MessageLine(note);
    for (const velkor::LimitProblem& problem : loaded->problems)
        std::cerr << MessageLine(problem.message);
    limits = std::move(loaded->limits);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace velkor::cli;
    // An interrupted run leaves no temporary output files behind.
    velkor::InstallTemporaryOutputCleanup();

    const ParsedCommandLine parsed = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.options)
        return parsed.exitStatus;
    const DecodeOptions& options = *parsed.options;
#ifdef VELKOR_DECODE_LISTEN
    if (options.shareStatus)
        return RunShareStatus(options);
#endif
    // Checked before anything is read or written.
    if (const auto refusal = RefuseUnsafeOutputs(options)) {
        std::cerr << MessageLine(*refusal + "; nothing was written");
        return kExitUsage;
    }

    std::optional<velkor::LimitSet> limits;
    if (!LoadLimitsOfRun(options, limits))
        return kExitNoLimits;
#ifdef VELKOR_DECODE_LISTEN
    if (options.listen)
        return RunListen(argc, argv, options, *limits);
    // Sharing reads every beacon of the recordings, more than the tables of a load hold.
    if (options.SharesOnly())
        return RunShareRecordings(argc, argv, options);
#endif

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
        for (std::string& failure :
             WriteRequestedOutputs(options, batch, listing.get(), limits ? &*limits : nullptr))
            failures.push_back(std::move(failure));
    } else if (!options.check) {
        if (auto failure = WriteOutput(std::string(kStandardOutput), RenderRunSummary(batch)))
            failures.push_back(std::move(*failure));
    }
    std::size_t alarms = 0;
    if (options.check) {
        if (auto failure =
                WriteOutput(std::string(kStandardOutput), RenderLimitCheck(batch.Store(), *limits, alarms)))
            failures.push_back(std::move(*failure));
    }
    for (const std::string& failure : failures)
        std::cerr << MessageLine(failure);

    int status = batch.LoadedEveryFile() && failures.empty() && alarms == 0 ? kExitSuccess : kExitFailure;
#ifdef VELKOR_DECODE_LISTEN
    if (options.share && RunShareRecordings(argc, argv, options) != kExitSuccess)
        status = kExitFailure;
#endif
    return status;
}
