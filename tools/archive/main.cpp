// velkor24-archive: keeps the beacons of any number of recordings in one archive file, each
// beacon once with all its receptions, and writes them out again by kind and time.

#include "ArchiveCommandLine.h"
#include "ArchiveExitStatus.h"
#include "ExportCommand.h"
#include "ExportRefusal.h"
#include "ImportCommand.h"
#include "InfoCommand.h"
#include "archive/ArchivePath.h"
#include "archive/OpenArchive.h"
#include "export/OutputFile.h"
#include "model/TerminalText.h"

#include <iostream>

namespace {

using namespace velkor;
using namespace velkor::archive_cli;

// Reports one problem on standard error as a line prefixed with the program name, and returns the
// failure status so each caller can return it directly.
int Fail(const std::string& message) {
    std::cerr << MessageLine("velkor24-archive", message) << std::flush;
    return kExitFailure;
}

int Run(const ArchiveCommand& command, const std::string& archivePath) {
    ArchiveOpenOptions options;
    // Only import opens the archive writable; info and export open it read-only.
    options.writable = command.verb == ArchiveCommand::Verb::Import;
    auto archive = OpenArchive(archivePath, options);
    if (!archive)
        return Fail(archive.Error().Message());
    switch (command.verb) {
    case ArchiveCommand::Verb::Import:
        return RunImport(**archive, command.recordings, std::cout, std::cerr);
    case ArchiveCommand::Verb::Info:
        return RunInfo(**archive, std::cout, std::cerr);
    case ArchiveCommand::Verb::Export:
        // Export, and any verb the switch does not list, leaves the switch and is handled by the
        // export below.
        break;
    }
    const ExportOutcome outcome = ExportBeacons(**archive, command.exportRequest);
    return outcome.failure ? Fail(*outcome.failure) : kExitSuccess;
}

} // namespace

int main(int argc, char** argv) {
    // An interrupted export leaves no temporary file behind.
    velkor::InstallTemporaryOutputCleanup();
    const ParsedArchiveCommandLine parsed = ParseArchiveCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.command)
        return parsed.exitStatus;
    // An archive named on the command line is used as given; otherwise the default path is looked
    // up, and a failed lookup ends the run.
    ArchiveResult<std::string> path = parsed.command->archivePath
                                          ? ArchiveResult<std::string>(*parsed.command->archivePath)
                                          : DefaultArchivePath();
    if (!path)
        return Fail(path.Error().Message());
    // Checked before the archive is opened: an export output that the run would also read is
    // refused with the usage status rather than Fail's failure status.
    if (const auto refusal = RefuseUnsafeExportOutputs(*parsed.command, *path)) {
        Fail(*refusal);
        return kExitUsage;
    }
    return Run(*parsed.command, *path);
}
