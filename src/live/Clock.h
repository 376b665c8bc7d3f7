#pragma once

#include <cstdint>

namespace velkor {

// Where live reception reads the time: milliseconds since 1970-01-01 00:00:00 UTC. The
// program uses the system's clock (SystemClock); tests set the time themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowMs() const = 0;
};

} // namespace velkor
