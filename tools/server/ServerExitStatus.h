#pragma once

namespace velkor::server {

// What velkor24-server tells the service manager, as the other tools do.
inline constexpr int kExitSuccess = 0; // ended by SIGTERM or SIGINT, everything taken is stored
// The archive could not be opened or written, or the address could not be listened on.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2; // the command line was wrong; nothing was done

} // namespace velkor::server
