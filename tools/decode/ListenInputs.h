#pragma once

#include "CommandLine.h"
#include "export/OutputIdentity.h"

#include <optional>
#include <string>
#include <vector>

namespace velkor::cli {

// The files a --listen or --share run stores into while it lasts, which no output may be: the
// --archive file and the files SQLite keeps beside it, the day recordings of the --record
// folder (those there already, today's and tomorrow's), and the outbox with its journals.
std::vector<NamedInput> ListenInputs(const DecodeOptions& options);

// Why the outbox of a --share run cannot be used, or nullopt: it is a FIFO, a folder, a device
// or a link to nothing, or one of inputs other than the outbox's own files (a recording,
// standard input, the limits file, the archive, a day recording).
std::optional<std::string> RefuseOutbox(const DecodeOptions& options, const std::vector<NamedInput>& inputs);

// Why --record cannot be the recording folder, or nullopt: it names something that exists
// and is not a folder (nor a link to one).
std::optional<std::string> RefuseRecordFolder(const DecodeOptions& options);

} // namespace velkor::cli
