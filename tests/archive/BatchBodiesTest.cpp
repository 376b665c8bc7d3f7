// A batch's receptions grouped by body before a database server sees them: each body once,
// in the order first heard, with its count and the time its receptions give it.
#include "archive/BatchBodies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkor {
namespace {

// The BodyOf entry for a reception stored before this batch, which belongs to no body of the
// batch.
constexpr std::size_t kOver = BatchBodies::kPassedOver;
constexpr auto kRx = BeaconTimeSource::Reception;
constexpr auto kObc = BeaconTimeSource::ObcClock;

// One reception as the cases write it. The body is a single byte, so cases can give equal keys to
// different bodies.
struct Heard {
    std::uint8_t body; // the body's one byte
    std::uint64_t key;
    std::int64_t seconds;
    BeaconTimeSource source;
};

// first is the offset of the body's first reception. seconds and source are the time the grouping
// chose for it.
struct Expected {
    std::size_t first;
    std::int64_t receptions;
    std::int64_t seconds;
    BeaconTimeSource source;
};

// storedBefore is how many leading receptions are already stored. bodyOf gives, for each
// reception, the index of its body or kOver.
struct BodiesCase {
    std::string title;
    std::vector<Heard> heard; // at offsets 0, 1, 2, ...
    std::uint64_t storedBefore;
    std::vector<Expected> bodies;
    std::vector<std::size_t> bodyOf;
};

// For example, in the reception-time case the reception times 300 and 200 win over the clock times
// 50 and 40, and the earliest of them, 200, is the body's time across 4 receptions. With
// storedBefore 2, offsets 0 and 1 are passed over, so the repeat at offset 2 makes a body of its
// own: first 2, 1 reception, time 102.
const BodiesCase kCases[] = {
    {"each_body_once",
     {{1, 10, 100, kRx}, {2, 20, 101, kRx}},
     0,
     {{0, 1, 100, kRx}, {1, 1, 101, kRx}},
     {0, 1}},
    {"repeats_counted_on_the_first_reception",
     {{1, 10, 100, kRx}, {2, 20, 101, kRx}, {1, 10, 102, kRx}},
     0,
     {{0, 2, 100, kRx}, {1, 1, 101, kRx}},
     {0, 1, 0}},
    {"bodies_sharing_a_key_stay_apart",
     {{1, 42, 100, kRx}, {2, 42, 101, kRx}, {1, 42, 102, kRx}, {3, 42, 103, kRx}},
     0,
     {{0, 2, 100, kRx}, {1, 1, 101, kRx}, {3, 1, 103, kRx}},
     {0, 1, 0, 2}},
    {"a_reception_time_wins_over_the_clock_and_the_earliest_of_them",
     {{1, 10, 50, kObc}, {1, 10, 300, kRx}, {1, 10, 200, kRx}, {1, 10, 40, kObc}},
     0,
     {{0, 4, 200, kRx}},
     {0, 0, 0, 0}},
    {"the_clock_alone_gives_its_earliest",
     {{1, 10, 500, kObc}, {1, 10, 400, kObc}},
     0,
     {{0, 2, 400, kObc}},
     {0, 0}},
    {"receptions_stored_before_are_passed_over",
     {{1, 10, 100, kRx}, {2, 20, 101, kRx}, {1, 10, 102, kRx}},
     2,
     {{2, 1, 102, kRx}},
     {kOver, kOver, 0}},
};

class BatchBodiesGrouping : public testing::TestWithParam<BodiesCase> {};

TEST_P(BatchBodiesGrouping, GroupsReceptionsByBody) {
    const BodiesCase& c = GetParam();
    std::vector<ArchivedBeacon> beacons;
    for (std::size_t i = 0; i < c.heard.size(); ++i) {
        ArchivedBeacon beacon;
        beacon.body = Bytes{c.heard[i].body};
        beacon.key = c.heard[i].key;
        // Offsets follow the order heard, so first and the bodies' order are indexes into heard.
        beacon.offset = i;
        beacon.time = {c.heard[i].seconds, c.heard[i].source};
        beacons.push_back(beacon);
    }
    const BatchBodies bodies(beacons, c.storedBefore);
    ASSERT_EQ(bodies.Bodies().size(), c.bodies.size());
    std::size_t receptions = 0;
    for (std::size_t b = 0; b < c.bodies.size(); ++b) {
        const BatchBodies::Body& body = bodies.Bodies()[b];
        EXPECT_EQ(body.first, c.bodies[b].first) << b;
        EXPECT_EQ(body.receptions, c.bodies[b].receptions) << b;
        EXPECT_EQ(body.time.seconds, c.bodies[b].seconds) << b;
        EXPECT_EQ(body.time.source, c.bodies[b].source) << b;
        // Receptions() must equal the sum over the bodies, so passed-over receptions are not
        // counted: 1 in the last case, not 3.
        receptions += static_cast<std::size_t>(c.bodies[b].receptions);
    }
    EXPECT_EQ(bodies.BodyOf(), c.bodyOf);
    EXPECT_EQ(bodies.Receptions(), receptions);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchBodiesGrouping, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BodiesCase>& info) { return info.param.title; });

} // namespace
} // namespace velkor
