// --check: one line per value outside its limits, exit 1 on an alarm, for cron after a pass;
// and the JSON rows' "alarms".
#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkor::test {
namespace {

constexpr const char* kLimits = "# channel 0 is PV Volt #1, in mV\n"
                                "0 = warn 4000..4200, alarm 3000..5000\n";

std::string OnePass(ScratchFolder& folder, std::uint16_t channel0) {
    Bytes recording = TimestampFrame("2026-12-13 10:20:30Z");
    const Bytes beacon = Frame(Kind0BodyWithChannel0(channel0));
    recording.insert(recording.end(), beacon.begin(), beacon.end());
    return folder.Write("pass.kss", recording);
}

struct CheckCase {
    const char* name;
    std::uint16_t channel0;
    int exitStatus;
    const char* out;
    const char* alarms; // the JSON row's "alarms"
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

const CheckCase kCheckCases[] = {
    {"Normal", 4100, 0, "", "[]"},
    {"OnTheWarningBound", 4200, 0, "", "[]"},
    {"Warning", 4300, 0,
     "kind 0 record 1, 2026-12-13 10:20:30: PV Volt #1 (0) = 4300 mV, above 4200 mV (warning)\n", "[]"},
    {"Alarm", 5100, 1,
     "kind 0 record 1, 2026-12-13 10:20:30: PV Volt #1 (0) = 5100 mV, above 5000 mV (alarm)\n", "[0]"},
};

class DecodeCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(DecodeCheck, PrintsOutOfLimitValuesAndExitsOneOnAnAlarm) {
    const CheckCase& c = GetParam();
    ScratchFolder folder;
    const std::string limits = folder.Write("limits.ini", std::string(kLimits));
    const std::string recording = OnePass(folder, c.channel0);

    const ProcessResult check = RunDecoder({"--check", "--limits", limits, recording});
    EXPECT_EQ(check.exitStatus, c.exitStatus) << check.err;
    EXPECT_EQ(check.out, c.out);
    EXPECT_EQ(check.err, "");

    const ProcessResult json = RunDecoder({"--json", "-", "--limits", limits, recording});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_NE(json.out.find(std::string("],\"alarms\":") + c.alarms + "}\n"), std::string::npos) << json.out;
}

INSTANTIATE_TEST_SUITE_P(Values, DecodeCheck, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DecodeCheckLimits, MalformedLineIsToldAndTheRestApplies) {
    ScratchFolder folder;
    const std::string limits =
        folder.Write("limits.ini", std::string("0 = alarm 3000..5000\n0:PV Volt = alarm 1..2\n"));
    const ProcessResult run = RunDecoder({"--check", "--limits", limits, OnePass(folder, 5100)});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err,
              "velkor24-decode: " + limits +
                  ":2: unknown channel \"0:PV Volt\" (a number from 0 to 83, or 0:Caption or 1:Caption); "
                  "line skipped\n");
    EXPECT_NE(run.out.find("above 5000 mV (alarm)"), std::string::npos);
}

TEST(DecodeCheckLimits, UnreadableLimitsFileStopsTheRun) {
    ScratchFolder folder;
    const std::string missing = folder / "nowhere.ini";
    const ProcessResult run = RunDecoder({"--check", "--limits", missing, OnePass(folder, 4100)});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "velkor24-decode: cannot read the limits: " + missing + " ignored: no such file\n");
    EXPECT_EQ(run.out, "");
}

} // namespace
} // namespace velkor::test
