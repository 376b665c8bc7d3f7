#pragma once

#include "CommandLine.h"
#include "limits/LimitSet.h"

namespace velkor::cli {

// velkor24-decode --listen: receives from the KISS TCP server in options.listen, through the
// live library's session (its cutter, dispatcher and reconnection), until SIGINT, SIGTERM or
// SIGHUP, or until the reader of an output goes away (a closed pipe, told by no message).
// Each record becomes one JSON line as soon as it is decoded, "slot" being the running number
// of the records of its kind; the listing, the recording (--record) and the --check lines
// follow the frames as they pass. Changes of the connection's state, --check lines and the
// closing summary go to standard error. argc and argv are the Qt event loop's.
// Returns the exit status: 0 when stopped, 1 when an output could not be opened or written.
int RunListen(int& argc, char** argv, const DecodeOptions& options, const LimitSet& limits);

} // namespace velkor::cli
