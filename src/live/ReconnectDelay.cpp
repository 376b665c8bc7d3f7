/*
 * Turns a count of failures in a row into the wait before the next attempt.
 */
#include "live/ReconnectDelay.h"

namespace velkor {

std::chrono::milliseconds ReconnectDelay(int failuresInARow) {
    constexpr std::chrono::milliseconds first{1000};
    constexpr std::chrono::milliseconds longest{30000};
    std::chrono::milliseconds delay = first;
    // With 4 failures the wait doubles three times, 1 to 8 s; at 6 it reaches 32 s and is capped.
    for (int failure = 1; failure < failuresInARow && delay < longest; ++failure)
        delay *= 2;
    return delay < longest ? delay : longest;
}

} // namespace velkor
