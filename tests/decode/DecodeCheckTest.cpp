// --check: one line per value outside its limits, exit 1 on an alarm (2 when the limits cannot
// be read), for cron after a pass; and the JSON rows' "alarms".
#include "BuildPaths.h"
#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::test {
namespace {

// Channel 0 is quiet from 4000 to 4200, warned outside that and alarmed outside 3000..5000. The
// cases pick values against these bounds: 4100 sits inside both, 4200 sits on the warning bound,
// 4300 is warned only and 5100 is past the alarm bound.
constexpr const char* kLimits = "# channel 0 is PV Volt #1, in mV\n"
                                "0 = warn 4000..4200, alarm 3000..5000\n";

// Puts a timestamp frame before the single kind-0 beacon, so the expected --check lines carry that
// time. It returns what folder.Write gives back, and the callers use that as the recording's path.
std::string OnePass(ScratchFolder& folder, std::uint16_t channel0) {
    Bytes recording = TimestampFrame("2026-12-13 10:20:30Z");
    const Bytes beacon = Frame(Kind0BodyWithChannel0(channel0));
    recording.insert(recording.end(), beacon.begin(), beacon.end());
    return folder.Write("pass.kss", recording);
}

// out is the whole standard output expected from --check, and exitStatus is 1 only for an alarm.
struct CheckCase {
    const char* name;
    std::uint16_t channel0;
    int exitStatus;
    const char* out;
    const char* alarms; // the JSON row's "alarms"
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// A warning prints its line but still exits 0 and leaves "alarms" empty. Only an alarm makes the
// exit 1 and puts channel 0 into the list. The bound 4200 itself counts as inside.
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

    // --check runs first on the same two files, then --json writes to standard output ("-") so the
    // row can be searched.
    const ProcessResult check = RunDecoder({"--check", "--limits", limits, recording});
    EXPECT_EQ(check.exitStatus, c.exitStatus) << check.err;
    EXPECT_EQ(check.out, c.out);
    EXPECT_EQ(check.err, "");

    const ProcessResult json = RunDecoder({"--json", "-", "--limits", limits, recording});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    // The pattern needs "alarms" to come right after a list-valued key and to close the row at the
    // end of its line, so a reordered JSON row fails here too.
    EXPECT_NE(json.out.find(std::string("],\"alarms\":") + c.alarms + "}\n"), std::string::npos) << json.out;
}

// The case name becomes the test's suffix, so each name must be a unique identifier.
INSTANTIATE_TEST_SUITE_P(Values, DecodeCheck, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

// The second line names channel 0 in a form the decoder rejects. Only that line is reported, by
// its number, and the first line still holds: 5100 is above 5000, so the exit is 1.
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

// What a job run after each pass tells apart: 0 fine, 1 an alarm, 2 the check itself could
// not be made.
struct LimitsStatusCase {
    const char* name;
    const char* limitsFile; // in the scratch folder; how it is made depends on the name
    std::uint16_t channel0;
    int exitStatus;
    const char* reason; // after "cannot read the limits: FILE ignored: "; empty when read
};

void PrintTo(const LimitsStatusCase& c, std::ostream* os) {
    *os << c.name;
}

// locked.ini is written and then stripped of every permission, nowhere.ini is never made, and
// folder.ini is made a directory. Every one of these exits 2, even with 5100, which would
// otherwise alarm, and even with 4100 for the folder.
const LimitsStatusCase kLimitsStatusCases[] = {
    {"Fine", "limits.ini", 4100, 0, ""},
    {"Alarm", "limits.ini", 5100, 1, ""},
    {"UnreadableLimits", "locked.ini", 5100, 2, "it cannot be read"},
    {"MissingLimits", "nowhere.ini", 5100, 2, "no such file"},
    {"LimitsAFolder", "folder.ini", 4100, 2, "not a plain file"},
};

// Runs the decoder as a user other than root when the test runs as root, who reads any file.
ProcessResult RunDecoderUnprivileged(const std::vector<std::string>& arguments) {
    if (::geteuid() != 0)
        return RunDecoder(arguments);
    // As root, setpriv reruns the decoder as nobody/nogroup with the supplementary groups cleared,
    // so that perms::none on locked.ini really blocks the read.
    std::vector<std::string> command{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                     velkor::build::decodeProgram};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProcess("/usr/bin/setpriv", command);
}

class DecodeCheckStatus : public testing::TestWithParam<LimitsStatusCase> {};

TEST_P(DecodeCheckStatus, TellsAnAlarmFromLimitsThatCannotBeRead) {
    const LimitsStatusCase& c = GetParam();
    ScratchFolder folder;
    // The scratch folder is opened to everyone so that the unprivileged user can reach the
    // recording and the limits inside it.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
    const std::string recording = OnePass(folder, c.channel0);
    std::string limits = folder / c.limitsFile;
    if (std::string_view(c.limitsFile) == "limits.ini" || std::string_view(c.limitsFile) == "locked.ini")
        folder.Write(c.limitsFile, std::string(kLimits));
    if (std::string_view(c.limitsFile) == "locked.ini")
        std::filesystem::permissions(limits, std::filesystem::perms::none);
    if (std::string_view(c.limitsFile) == "folder.ini")
        std::filesystem::create_directory(limits);

    const ProcessResult run = RunDecoderUnprivileged({"--check", "--limits", limits, recording});
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    // An empty reason means the limits were read, so standard error must stay empty. Otherwise the
    // one message is all there is, and no value line is printed.
    if (c.reason[0] == '\0') {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.err,
                  "velkor24-decode: cannot read the limits: " + limits + " ignored: " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Values, DecodeCheckStatus, testing::ValuesIn(kLimitsStatusCases),
                         [](const testing::TestParamInfo<LimitsStatusCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace velkor::test
