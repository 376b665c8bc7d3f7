#pragma once

#include <chrono>

namespace velkor {

// How long live reception waits before it tries again, after failuresInARow (1 or more)
// failed attempts or lost connections since the last connection that brought a frame: 1 s,
// doubling to at most 30 s (1, 2, 4, 8, 16, 30, 30, ...). A modem that restarts is back
// within a second or two; one that is off for the night is asked twice a minute.
std::chrono::milliseconds ReconnectDelay(int failuresInARow);

} // namespace velkor
