// When the outbox's thread queues live frames: a radio's at once, a flood's once reception
// pauses, and never later than the bounds in time and memory.
#include "share/LiveHold.h"

#include <gtest/gtest.h>

namespace velkor::test {
namespace {

using Clock = LiveWaiting::Clock;
using std::chrono::milliseconds;

struct HoldCase {
    const char* name;
    int previousMs; // the hand-over taken before those waiting, before now; -1: none
    int firstMs;    // the first hand-over waiting, before now
    int lastMs;     // the last one, before now
    std::size_t handOvers;
    std::size_t bytes;
    int untilMs; // from now; -1: queue now
};

class LiveHold : public testing::TestWithParam<HoldCase> {};

TEST_P(LiveHold, QueuesOrWaitsUntil) {
    const HoldCase& c = GetParam();
    const Clock::time_point now = Clock::now();
    const Clock::time_point previous =
        c.previousMs < 0 ? Clock::time_point{} : now - milliseconds(c.previousMs);
    const LiveWaiting waiting{previous, now - milliseconds(c.firstMs), now - milliseconds(c.lastMs),
                              c.handOvers, c.bytes};
    const std::optional<Clock::time_point> until = LiveHoldUntil(waiting, now);
    if (c.untilMs < 0) {
        EXPECT_FALSE(until.has_value());
        return;
    }
    ASSERT_TRUE(until.has_value());
    EXPECT_EQ(*until - now, milliseconds(c.untilMs));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveHold,
    testing::Values(
        // A radio: one hand-over, the first or far from the one before, is queued at once.
        HoldCase{"FirstHandOverAtOnce", -1, 0, 0, 1, 200, -1},
        HoldCase{"LoneHandOverAtOnce", 100, 0, 0, 1, 200, -1},
        // A flood: hand-overs piled up, the last just now.
        HoldCase{"FloodWaitsForAPause", -1, 5, 0, 40, 4000, 20},
        HoldCase{"FloodWaitsOutItsGap", -1, 50, 15, 40, 4000, 5},
        HoldCase{"PauseOfTheGapEndsIt", -1, 50, 20, 40, 4000, -1},
        // Or one hand-over hard on the heels of the last one taken: the thread keeps up, but
        // only by running beside reception all the time.
        HoldCase{"StreamWaitsForAPause", 1, 0, 0, 1, 200, 20},
        HoldCase{"GapBeforeIsNoStream", 20, 0, 0, 1, 200, -1},
        // A flood that never pauses is queued a second after its first frames came.
        HoldCase{"AtMostASecond", -1, 990, 0, 900, 90000, 10},
        HoldCase{"NotPastASecond", -1, 1000, 0, 900, 90000, -1},
        // Nor is memory held without bound.
        HoldCase{"JustUnderTheMemoryBound", -1, 5, 0, 40, kLiveMostHeldBytes - 1, 20},
        HoldCase{"AtTheMemoryBound", -1, 5, 0, 40, kLiveMostHeldBytes, -1}),
    [](const testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velkor::test
