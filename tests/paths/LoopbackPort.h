#pragma once

#include <cstdint>

namespace velkor::test {

// A port on 127.0.0.1 where nothing listens, for a server a test starts on it later.
//
// It is chosen below the kernel's ephemeral range, not by listening on port 0: the kernel
// hands out the ephemeral ports again, to other tests' servers and to the source end of
// every connection, so a port picked there can be taken in the seconds before the test's
// server binds it. Below the range only another test's own random pick can take it.
std::uint16_t UnusedLoopbackPort();

} // namespace velkor::test
