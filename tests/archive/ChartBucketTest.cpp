// A bucket that takes in another's beacons must be the bucket that appending all of them in
// chart order gives, whichever beacons each held and in whatever order they came, ties of
// extremes above all: a channel of few values ties at every beacon.
#include "archive/ChartBucket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace velkor::test {
namespace {

struct Beacon {
    ChartMark mark;
    std::vector<double> values;
};

ChartBucket Appended(std::vector<Beacon> beacons) {
    std::sort(beacons.begin(), beacons.end(),
              [](const Beacon& a, const Beacon& b) { return a.mark < b.mark; });
    ChartBucket bucket;
    for (const Beacon& beacon : beacons)
        EXPECT_TRUE(bucket.Append(beacon.mark, beacon.values));
    return bucket;
}

// Equal, or both NaN.
bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

void ExpectSame(const ChartBucket& merged, const ChartBucket& appended, const std::string& what) {
    EXPECT_EQ(merged.beacons, appended.beacons) << what;
    EXPECT_EQ(merged.first.id, appended.first.id) << what;
    EXPECT_EQ(merged.last.id, appended.last.id) << what;
    ASSERT_EQ(merged.lows.size(), appended.lows.size()) << what;
    for (std::size_t c = 0; c < merged.lows.size(); ++c) {
        EXPECT_TRUE(Same(merged.lows[c].value, appended.lows[c].value)) << what << ", channel " << c;
        EXPECT_EQ(merged.lows[c].id, appended.lows[c].id) << what << ", channel " << c;
        EXPECT_TRUE(Same(merged.highs[c].value, appended.highs[c].value)) << what << ", channel " << c;
        EXPECT_EQ(merged.highs[c].id, appended.highs[c].id) << what << ", channel " << c;
    }
}

struct MergeCase {
    const char* title;
    int distinctValues;  // per channel; few give ties
    bool idsAgainstTime; // ids not in time order, as two stations' are
};

void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.title;
}

class ChartBucketMerge : public testing::TestWithParam<MergeCase> {};

// Random minutes of beacons, split at random between a stored bucket and another; only the
// times that NeededTimes names are given to Merge.
TEST_P(ChartBucketMerge, GivesTheBucketOfAllBeaconsInChartOrder) {
    const MergeCase& param = GetParam();
    std::mt19937_64 random(7);
    for (int round = 0; round < 300; ++round) {
        const int count = 2 + static_cast<int>(random() % 12);
        std::vector<Beacon> beacons;
        for (int i = 0; i < count; ++i) {
            Beacon beacon;
            beacon.mark.id =
                param.idsAgainstTime ? static_cast<std::int64_t>(random() % 1000) * 100 + i : i + 1;
            beacon.mark.time = 600 + static_cast<std::int64_t>(random() % 60);
            for (int c = 0; c < 3; ++c)
                beacon.values.push_back(static_cast<double>(random() % param.distinctValues) - 1.5);
            beacons.push_back(beacon);
        }
        std::vector<Beacon> mine, theirs;
        for (const Beacon& beacon : beacons)
            (random() % 2 == 0 ? mine : theirs).push_back(beacon);
        ChartBucket bucket = Appended(mine);
        const ChartBucket other = Appended(theirs);
        std::map<std::int64_t, std::int64_t> times;
        for (const std::int64_t id : bucket.NeededTimes(other)) {
            const auto beacon = std::find_if(beacons.begin(), beacons.end(),
                                             [id](const Beacon& b) { return b.mark.id == id; });
            ASSERT_NE(beacon, beacons.end());
            times[id] = beacon->mark.time;
        }
        ASSERT_TRUE(bucket.Merge(other, times));
        ExpectSame(bucket, Appended(beacons), "round " + std::to_string(round));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChartBucketMerge,
                         testing::Values(MergeCase{"TiesEverywhere", 2, false},
                                         MergeCase{"TiesAndIdsAgainstTime", 3, true},
                                         MergeCase{"FewTies", 1000000, true}),
                         [](const testing::TestParamInfo<MergeCase>& info) { return info.param.title; });

// A NaN's place among the extremes depends on the order the beacons came in: such a bucket is
// left as it is, to be summed up from its beacons.
TEST(ChartBucket, MergeOfANaNChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const bool nanStored : {true, false}) {
        ChartBucket bucket = Appended({{{1, 610}, {nanStored ? nan : 1.0}}, {{2, 620}, {2.0}}});
        const ChartBucket other = Appended({{{3, 615}, {nanStored ? 3.0 : nan}}});
        const ChartBucket before = bucket;
        EXPECT_FALSE(bucket.Merge(other, {}));
        ExpectSame(bucket, before, nanStored ? "NaN stored" : "NaN merged");
    }
}

} // namespace
} // namespace velkor::test
