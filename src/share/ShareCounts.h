#pragma once

#include <cstdint>
#include <string>

namespace velkor {

// Where sharing with one server stands, for a window's table or a run's summary.
struct ServerShareCounts {
    std::string server;          // the URL without user and password
    std::uint64_t queued = 0;    // in the outbox for this server, those on their way included
    std::uint64_t inFlight = 0;  // requests waiting for their answer
    std::uint64_t sent = 0;      // accepted (2xx), earlier runs included
    std::uint64_t rejected = 0;  // refused (4xx), earlier runs included
    std::uint64_t dropped = 0;   // queued longer than the age limit, earlier runs included
    int failuresInARow = 0;      // failed attempts since the last answer; 0 while all is well
    std::int64_t retryAtMs = -1; // when the next attempt is due after a failure; -1 when none waits
    std::string lastFailure;     // why the last attempt failed; empty once one succeeds
    std::string lastRejection;   // the last rejection's answer
};

} // namespace velkor
