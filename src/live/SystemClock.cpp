/*
 * Gives the system clock's time since the epoch in milliseconds.
 */
#include "live/SystemClock.h"

#include <chrono>

namespace velkor {

std::int64_t SystemClock::NowMs() const {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

const SystemClock& SystemClock::Instance() {
    // A function-local static is built once, on first call.
    static const SystemClock clock;
    return clock;
}

} // namespace velkor
