#pragma once

namespace velkor::cli {

// What velkor24-decode tells a calling script.
inline constexpr int kExitSuccess = 0; // every recording loaded, every output written
inline constexpr int kExitFailure = 1; // a recording unreadable, a table full or an output not written
inline constexpr int kExitUsage = 2;   // the command line was wrong; nothing was loaded

} // namespace velkor::cli
