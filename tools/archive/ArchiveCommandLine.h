#pragma once

#include "ExportRequest.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velkor::archive_cli {

// What one run of velkor24-archive is asked to do.
struct ArchiveCommand {
    enum class Verb { Import, Export, Info };

    std::optional<std::string> archivePath; // nullopt: the default place
    Verb verb = Verb::Info;
    std::vector<std::string> recordings; // import
    ExportRequest exportRequest;         // export
};

// The command, or, when the run ends here (help or version shown, or a usage error reported
// on err as one line), the exit status to end with.
struct ParsedArchiveCommandLine {
    std::optional<ArchiveCommand> command;
    int exitStatus = 0;
};

ParsedArchiveCommandLine ParseArchiveCommandLine(int argc, const char* const* argv, std::ostream& out,
                                                 std::ostream& err);

} // namespace velkor::archive_cli
