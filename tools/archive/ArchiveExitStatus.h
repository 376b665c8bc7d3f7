#pragma once

namespace velkor::archive_cli {

// What velkor24-archive tells a calling script, as velkor24-decode does.
inline constexpr int kExitSuccess = 0; // everything done
inline constexpr int kExitFailure =
    1; // a recording unreadable, the archive busy, damaged or not one, an output not written
// The command line was wrong, or an output names the archive; nothing was done.
inline constexpr int kExitUsage = 2;

} // namespace velkor::archive_cli
