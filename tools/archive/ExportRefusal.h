#pragma once

#include "ArchiveCommandLine.h"

#include <optional>
#include <string>

namespace velkor::archive_cli {

// Why the command may write nothing at all, or nullopt: an export whose output (--csv,
// --json, or standard output when that is a file) is the archive at archivePath or one of
// the files SQLite keeps beside it, by whatever spelling or link; or a --split-by-day
// folder in which the archive bears the name of a day file. One line ending in "; nothing
// was written". Checked before the archive is opened, so a refused export changes nothing.
std::optional<std::string> RefuseUnsafeExportOutputs(const ArchiveCommand& command,
                                                     const std::string& archivePath);

} // namespace velkor::archive_cli
