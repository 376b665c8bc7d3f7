// Live reception's pass rule: each channel's alarm once per pass, the quiet alarm once per
// quiet spell and only while connected, a pass ending with the quiet time.
#include "limits/AlarmPass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velkor::test {
namespace {

enum class Event { Connect, Disconnect, Beacon, Quiet };

struct Step {
    Event event;
    double minute;
    std::vector<int> alarms;   // Beacon: the channels in alarm
    std::vector<int> expected; // Beacon: the alarms told; Quiet: {1} when told, {} when not
};

struct PassCase {
    const char* name;
    std::vector<Step> steps;
    int passesEnded;         // after the last step: by quiet alarms and beacons after a long gap
    int warningChannel = -1; // a channel at warning level in every beacon
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

using E = Event;
const PassCase kPassCases[] = {
    {"RepeatedAlarmToldOnce",
     {{E::Connect, 0, {}, {}},
      {E::Beacon, 1, {3}, {3}},
      {E::Beacon, 2, {3}, {}},
      {E::Beacon, 3, {3, 4}, {4}},
      {E::Beacon, 4, {}, {}},
      {E::Beacon, 5, {3}, {}}},
     0},
    {"WarningsAreNotTold", {{E::Connect, 0, {}, {}}, {E::Beacon, 1, {}, {}}}, 0, 3},
    {"QuietOnceAndItEndsThePass",
     {{E::Connect, 0, {}, {}},
      {E::Beacon, 1, {3}, {3}},
      {E::Quiet, 15.9, {}, {}},
      {E::Quiet, 16, {}, {1}},
      {E::Quiet, 40, {}, {}},
      {E::Beacon, 41, {3}, {3}},
      {E::Quiet, 55, {}, {}},
      {E::Quiet, 56, {}, {1}}},
     3},
    {"QuietCountsFromTheConnection",
     {{E::Connect, 0, {}, {}}, {E::Quiet, 14, {}, {}}, {E::Quiet, 15, {}, {1}}},
     1},
    {"NoQuietAlarmWhileDisconnected",
     {{E::Connect, 0, {}, {}},
      {E::Beacon, 1, {3}, {3}},
      {E::Disconnect, 2, {}, {}},
      {E::Quiet, 30, {}, {}},
      {E::Beacon, 31, {3}, {3}}}, // the long gap began a new pass all the same
     1},
    {"ReconnectingRestartsTheQuietTime",
     {{E::Connect, 0, {}, {}},
      {E::Beacon, 1, {3}, {3}},
      {E::Disconnect, 2, {}, {}},
      {E::Connect, 10, {}, {}},
      {E::Quiet, 24, {}, {}}, // 23 minutes after the beacon, 14 after connecting
      {E::Quiet, 25, {}, {1}}},
     1},
};

class AlarmPassTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(AlarmPassTest, TellsWhatIsNew) {
    const PassCase& c = GetParam();
    AlarmPass pass(LimitSet::kDefaultNoBeaconMinutes);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        const auto ms = static_cast<std::int64_t>(step.minute * 60'000);
        SCOPED_TRACE("step " + std::to_string(i) + " at minute " + std::to_string(step.minute));
        switch (step.event) {
        case Event::Connect:
            pass.Connected(ms);
            break;
        case Event::Disconnect:
            pass.Disconnected();
            break;
        case Event::Beacon: {
            std::vector<ChannelVerdict> verdicts;
            if (c.warningChannel >= 0)
                verdicts.push_back({c.warningChannel, {LimitLevel::Warning, "above 1 (warning)"}});
            for (const int channel : step.alarms)
                verdicts.push_back({channel, {LimitLevel::Alarm, "above 2 (alarm)"}});
            std::vector<int> told;
            for (const ChannelVerdict& found : pass.Beacon(ms, verdicts))
                told.push_back(found.channel);
            EXPECT_EQ(told, step.expected);
            break;
        }
        case Event::Quiet:
            EXPECT_EQ(pass.QuietTooLong(ms), !step.expected.empty());
            break;
        }
    }
    EXPECT_EQ(pass.PassesEnded(), c.passesEnded);
}

INSTANTIATE_TEST_SUITE_P(Passes, AlarmPassTest, ::testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velkor::test
