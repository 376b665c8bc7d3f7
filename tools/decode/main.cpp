// velkor24-decode: decodes KISS recordings as one open command of the window would, and
// writes what it decoded for scripts: a table, JSON lines, the frame listing, reports.

#include "CommandLine.h"
#include "ExitStatus.h"
#include "LoadMessages.h"
#include "OutputSink.h"
#include "RecordingBatch.h"
#include "RequestedOutputs.h"
#include "RunSummary.h"

#include <iostream>

int main(int argc, char** argv) {
    using namespace velkor::cli;
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.options)
        return parsed.exitStatus;
    const DecodeOptions& options = *parsed.options;

    RecordingBatch batch(options.recordings);
    batch.Load();
    for (const std::string& message : LoadProblemMessages(batch))
        std::cerr << "velkor24-decode: " << message << '\n';

    std::vector<std::string> failures;
    if (options.WantsOutputs()) {
        failures = WriteRequestedOutputs(options, batch);
    } else if (auto failure = WriteOutput(std::string(kStandardOutput), RenderRunSummary(batch))) {
        failures.push_back(std::move(*failure));
    }
    for (const std::string& failure : failures)
        std::cerr << "velkor24-decode: " << failure << '\n';

    return batch.LoadedEveryFile() && failures.empty() ? kExitSuccess : kExitFailure;
}
