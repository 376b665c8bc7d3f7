#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace velkor {

// The live frames waiting for the outbox's thread, as the receiving thread handed them over.
struct LiveWaiting {
    using Clock = std::chrono::steady_clock;

    Clock::time_point previousHandOver; // the last one taken before those waiting, if any
    Clock::time_point firstHandOver;    // of those waiting
    Clock::time_point lastHandOver;
    std::size_t handOvers = 0;
    std::size_t bytes = 0;
};

// Until when the outbox's thread lets the waiting frames gather before it queues them, or
// nothing to queue them now.
//
// A radio's frames come one hand-over at a time, far apart, and are queued at once. Hand-overs
// that pile up while the thread is busy, or come within kLiveQuietGap of the one before, mean
// a flood, a modem replaying its memory say: on two cores the thread's work would slow
// reception, so the frames gather until reception pauses for kLiveQuietGap, for at most
// kLiveLongestHold and kLiveMostHeldBytes. A kill in that time loses what was not queued
// yet, as it would lose the frames that a busy thread had not reached.
std::optional<LiveWaiting::Clock::time_point> LiveHoldUntil(const LiveWaiting& waiting,
                                                            LiveWaiting::Clock::time_point now);

inline constexpr std::chrono::milliseconds kLiveQuietGap{20};
inline constexpr std::chrono::milliseconds kLiveLongestHold{1000};
inline constexpr std::size_t kLiveMostHeldBytes = std::size_t{64} << 20;

} // namespace velkor
