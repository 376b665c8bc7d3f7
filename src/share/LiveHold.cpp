/*
 * Decides whether the outbox's thread holds the waiting frames, and until when.
 */
#include "share/LiveHold.h"

#include <algorithm>

namespace velkor {

std::optional<LiveWaiting::Clock::time_point> LiveHoldUntil(const LiveWaiting& waiting,
                                                            LiveWaiting::Clock::time_point now) {
    // A zero previousHandOver means no earlier hand-over, so it cannot count toward a flood.
    const bool flood =
        waiting.handOvers > 1 || (waiting.previousHandOver != LiveWaiting::Clock::time_point{} &&
                                  waiting.firstHandOver - waiting.previousHandOver < kLiveQuietGap);
    if (!flood || waiting.bytes >= kLiveMostHeldBytes)
        return std::nullopt;
    const auto quiet = waiting.lastHandOver + kLiveQuietGap;
    const auto longest = waiting.firstHandOver + kLiveLongestHold;
    // Example: first at 0 ms, last at 990 ms gives quiet 1010 and longest 1000, so the hold lasts
    // until 1000 ms.
    const auto until = std::min(quiet, longest);
    if (now >= until)
        return std::nullopt;
    return until;
}

} // namespace velkor
