#pragma once

#include "CommandLine.h"
#include "export/OutputIdentity.h"

#include <optional>
#include <string>
#include <vector>

namespace velkor::cli {

// The files a --listen run stores into while it lasts, which no --json or --listing output
// may be: the --archive file and the files SQLite keeps beside it, and the day recordings of
// the --record folder (those there already, today's and tomorrow's).
std::vector<NamedInput> ListenInputs(const DecodeOptions& options);

// Why --record cannot be the recording folder, or nullopt: it names something that exists
// and is not a folder (nor a link to one).
std::optional<std::string> RefuseRecordFolder(const DecodeOptions& options);

} // namespace velkor::cli
