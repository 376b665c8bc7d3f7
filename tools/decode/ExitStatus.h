#pragma once

namespace velkor::cli {

// What velkor24-decode tells a calling script. With --check, 1 is an alarm (or a recording
// that could not be read) and never a limits file that could not be read, so a job run after
// each pass can tell "the satellite needs a look" from "the check itself is broken".
inline constexpr int kExitSuccess = 0; // every recording loaded, every output written, no alarm
// An alarm, a recording unreadable, a table full or an output not written.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;    // the command line was wrong; nothing was loaded
inline constexpr int kExitNoLimits = 2; // the --limits file cannot be read; nothing was loaded

} // namespace velkor::cli
