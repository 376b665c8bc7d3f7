/*
 * Tests the limits code four ways: how one channel's limits judge a value; how malformed or
 * conflicting lines of a limits file are reported and skipped while the other lines still apply;
 * which copy of the limits file is loaded and when a copy is passed over; and which channels a
 * record check lists. Every parse is given the name "limits.ini", and each expected message starts
 * with that name and the line number.
 */
#include "limits/LimitSet.h"
#include "ScratchDir.h"
#include "limits/LimitsFile.h"
#include "limits/RecordCheck.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

// One judgement: the limits text is applied to channel 3, then value is judged with previous as
// the value in the record before.
struct JudgeCase {
    const char* name;
    const char* limits; // the right-hand side of a limits line
    double value;
    // Empty for a first record, and then an on-change limit does not fire (CounterFirstRecord).
    std::optional<double> previous;
    LimitLevel level;
    // The text naming the broken limit; every case with a Normal level expects it empty.
    const char* limit;
};

void PrintTo(const JudgeCase& c, std::ostream* os) {
    *os << c.name;
}

// Channel 3 is "Battery Volt" in mV.
const JudgeCase kJudgeCases[] = {
    {"Inside", "warn 7000..8300, alarm 6400..8400", 7500, {}, LimitLevel::Normal, ""},
    {"OnWarningLow", "warn 7000..8300, alarm 6400..8400", 7000, {}, LimitLevel::Normal, ""},
    {"OnWarningHigh", "warn 7000..8300, alarm 6400..8400", 8300, {}, LimitLevel::Normal, ""},
    {"JustBelowWarning",
     "warn 7000..8300, alarm 6400..8400",
     6999.9,
     {},
     LimitLevel::Warning,
     "below 7000 mV (warning)"},
    {"AboveWarning",
     "warn 7000..8300, alarm 6400..8400",
     8301,
     {},
     LimitLevel::Warning,
     "above 8300 mV (warning)"},
    {"OnAlarmLow",
     "warn 7000..8300, alarm 6400..8400",
     6400,
     {},
     LimitLevel::Warning,
     "below 7000 mV (warning)"},
    {"BelowAlarm", "warn 7000..8300, alarm 6400..8400", 6399, {}, LimitLevel::Alarm, "below 6400 mV (alarm)"},
    {"AboveAlarm", "warn 7000..8300, alarm 6400..8400", 9000, {}, LimitLevel::Alarm, "above 8400 mV (alarm)"},
    {"NoLowBound", "alarm ..8400", -50000, {}, LimitLevel::Normal, ""},
    {"NoHighBound", "warn 7000..", 1e12, {}, LimitLevel::Normal, ""},
    {"OnlyLowBoundBroken", "warn 7000..", 10, {}, LimitLevel::Warning, "below 7000 mV (warning)"},
    {"NegativeBounds", "alarm -10..45", -10.5, {}, LimitLevel::Alarm, "below -10 mV (alarm)"},
    {"CounterUnchanged", "alarm on change", 12, 12.0, LimitLevel::Normal, ""},
    {"CounterChanged", "alarm on change", 13, 12.0, LimitLevel::Alarm, "changed from 12 (alarm on change)"},
    {"CounterFirstRecord", "alarm on change", 13, {}, LimitLevel::Normal, ""},
    {"AlarmRangeBeforeChange", "alarm on change, alarm ..100", 200, 12.0, LimitLevel::Alarm,
     "above 100 mV (alarm)"},
    {"NothingSet", "warn ..1e300", 1, {}, LimitLevel::Normal, ""},
};

// Bounds are inclusive, so 7000 and 8300 are Normal. 6400 lies on the alarm range's bound but
// below the warning range, so it is only a Warning. When both an alarm range and an on-change
// limit are broken, AlarmRangeBeforeChange expects the range's text.
class LimitJudgement : public testing::TestWithParam<JudgeCase> {};

TEST_P(LimitJudgement, GivesTheLevelAndTheLimitBroken) {
    const JudgeCase& c = GetParam();
    std::vector<LimitProblem> problems;
    // Prefixing "3 = " makes each case a one-line limits file for channel 3.
    const LimitSet limits = LimitSet::Parse(std::string("3 = ") + c.limits, "limits.ini", problems);
    // gtest builds the streamed message only when the assertion fails, so front() is called only
    // when there is a problem.
    ASSERT_TRUE(problems.empty()) << problems.front().message;
    const LimitVerdict verdict = limits.Judge(3, c.value, c.previous);
    EXPECT_EQ(verdict.level, c.level);
    EXPECT_EQ(verdict.limit, c.limit);
}

INSTANTIATE_TEST_SUITE_P(Values, LimitJudgement, testing::ValuesIn(kJudgeCases),
                         [](const testing::TestParamInfo<JudgeCase>& info) {
                             return std::string(info.param.name);
                         });

// Each malformed line is named with its number and skipped; the good lines around it apply.
TEST(LimitsFile, MalformedLinesAreReportedAndSkipped) {
    const char* text = "# comment\n"
                       "0:Battery Volt = warn 7000..8300\n"
                       "0:Batery Volt = warn 1..2\n"
                       "3 = warn 7000-8300\n"
                       "4 = alarm 5..x\n"
                       "5 = alarm 9..1\n"
                       "84 = alarm 1..2\n"
                       "6 alarm 1..2\n"
                       "7 = alarm ..\n"
                       "NO_BEACON_MINUTES = soon\n"
                       "1:Boot Count = alarm on change\r\n";
    std::vector<LimitProblem> problems;
    // Parse still returns the good lines' limits when it reports problems.
    const LimitSet limits = LimitSet::Parse(text, "limits.ini", problems);

    std::vector<std::string> messages;
    for (const LimitProblem& problem : problems)
        messages.push_back(problem.message);
    // Messages come in line order; the comment and the two good lines give none.
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "limits.ini:3: unknown channel \"0:Batery Volt\" (a number from 0 to 83, or 0:Caption or "
                  "1:Caption); line skipped",
                  "limits.ini:4: \"7000-8300\" is not a range LOW..HIGH; line skipped",
                  "limits.ini:5: \"x\" is not a number; line skipped",
                  "limits.ini:6: the range \"9..1\" ends below its start; line skipped",
                  "limits.ini:7: unknown channel \"84\" (a number from 0 to 83, or 0:Caption or 1:Caption); "
                  "line skipped",
                  "limits.ini:8: no \"=\" in \"6 alarm 1..2\"; line skipped",
                  "limits.ini:9: the range \"..\" has no bound; line skipped",
                  "limits.ini:10: NO_BEACON_MINUTES must be a whole number of minutes from 1, not \"soon\"; "
                  "line skipped",
              }));
    EXPECT_EQ(limits.For(3).warning, (LimitRange{7000.0, 8300.0}));
    EXPECT_FALSE(limits.For(4).IsSet());
    // The rejected "soon" leaves the default in place.
    EXPECT_EQ(limits.NoBeaconMinutes(), LimitSet::kDefaultNoBeaconMinutes);
    // "Boot Count" names channels 38 and 66 of kind 1: both are set.
    EXPECT_TRUE(limits.For(38).alarmOnChange);
    EXPECT_TRUE(limits.For(66).alarmOnChange);
}

// A file with rejected lines, the messages expected, and channel 3's alarm range afterwards, which
// shows whether a good line survived the bad ones.
struct RejectedLineCase {
    const char* name;
    std::string text;
    std::vector<std::string> messages;
    std::optional<LimitRange> alarm3; // channel 3's alarm range after the file
};

void PrintTo(const RejectedLineCase& c, std::ostream* os) {
    *os << c.name;
}

// A good line for channel 3, placed before or after a bad one; its range must remain.
const std::string kAlarm3 = "3 = alarm 6400..8400\n";
const LimitRange kRange3{6400.0, 8400.0};

// Lines that would make a limit mean nothing or quietly undo another line.
const RejectedLineCase kRejectedLineCases[] = {
    {"NanLow", "3 = alarm nan..8400\n", {"limits.ini:1: \"nan\" is not a number; line skipped"}, {}},
    {"NanUpperCase", "3 = alarm NAN..8400\n", {"limits.ini:1: \"NAN\" is not a number; line skipped"}, {}},
    {"NanNegative", "3 = warn 6400..-nan\n", {"limits.ini:1: \"-nan\" is not a number; line skipped"}, {}},
    {"NanWithPayload",
     kAlarm3 + "3 = warn nan(0x7)..\n",
     {"limits.ini:2: \"nan(0x7)\" is not a number; line skipped"},
     kRange3},
    {"NanWithPlus", "3 = alarm +nan..\n", {"limits.ini:1: \"+nan\" is not a number; line skipped"}, {}},
    {"PlusThenMinus", "3 = alarm +-5..\n", {"limits.ini:1: \"+-5\" is not a number; line skipped"}, {}},
    {"InfiniteHigh",
     "3 = alarm 6400..inf\n",
     {"limits.ini:1: \"inf\" is not a finite number (leave the bound out for no limit on that side); line "
      "skipped"},
     {}},
    {"InfiniteLow",
     "3 = alarm -Infinity..8400\n",
     {"limits.ini:1: \"-Infinity\" is not a finite number (leave the bound out for no limit on that side); "
      "line skipped"},
     {}},
    {"EmptyRange",
     "3 = warn 7000..8300, alarm 8400..6400\n",
     {"limits.ini:1: the range \"8400..6400\" ends below its start; line skipped"},
     {}},
    {"ChannelTwiceByNumberAndCaption",
     "# power\n" + kAlarm3 + "\n\n0:Battery Volt = warn 7000..8300\n",
     {"limits.ini:5: channel 3 \"Battery Volt\" is already limited on line 2; line skipped"},
     kRange3},
    {"ChannelTwiceTheSecondMalformed",
     kAlarm3 + "3 = alarm nan..\n",
     {"limits.ini:2: \"nan\" is not a number; line skipped"},
     kRange3},
    {"CaptionOfSeveralChannelsOneTaken",
     "66 = alarm ..5\n1:Boot Count = alarm on change\n",
     {"limits.ini:2: channel 66 \"Boot Count\" is already limited on line 1; line skipped"},
     {}},
    {"SkippedLineLimitsNothing",
     "3 = alarm 9..1\n" + kAlarm3,
     {"limits.ini:1: the range \"9..1\" ends below its start; line skipped"},
     kRange3},
    {"NoBeaconMinutesTwice",
     "NO_BEACON_MINUTES = 15\nNO_BEACON_MINUTES = 20\n",
     {"limits.ini:2: NO_BEACON_MINUTES is already set on line 1; line skipped"},
     {}},
    {"ByteOrderMarkThenGoodLine1",
     "\xEF\xBB\xBF" + kAlarm3 + "4 = alarm 1..x\n",
     {"limits.ini:2: \"x\" is not a number; line skipped"},
     kRange3},
    {"ByteOrderMarkAloneOnLine1", "\xEF\xBB\xBF\n" + kAlarm3, {}, kRange3},
};

class RejectedLine : public testing::TestWithParam<RejectedLineCase> {};

TEST_P(RejectedLine, IsToldWithItsLineNumberAndLeavesTheOtherLines) {
    const RejectedLineCase& c = GetParam();
    std::vector<LimitProblem> problems;
    const LimitSet limits = LimitSet::Parse(c.text, "limits.ini", problems);
    std::vector<std::string> messages;
    for (const LimitProblem& problem : problems)
        messages.push_back(problem.message);
    EXPECT_EQ(messages, c.messages);
    // An empty alarm3 expects channel 3 to have no alarm range. kRange3 expects kAlarm3's line to
    // hold, whether it came before the bad line or after it (SkippedLineLimitsNothing).
    EXPECT_EQ(limits.For(3).alarm, c.alarm3);
    EXPECT_EQ(limits.NoBeaconMinutes(), LimitSet::kDefaultNoBeaconMinutes);
}

INSTANTIATE_TEST_SUITE_P(Lines, RejectedLine, testing::ValuesIn(kRejectedLineCases),
                         [](const testing::TestParamInfo<RejectedLineCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LimitsFile, ShippedLimitsReadCleanlyAndCoverPowerTemperaturesAndCounters) {
    std::vector<LimitProblem> problems;
    // DefaultText is the built-in limits file; it must parse with no problem.
    const LimitSet limits = LimitSet::Parse(LimitSet::DefaultText(), "limits.ini", problems);
    EXPECT_TRUE(problems.empty()) << problems.front().message;
    EXPECT_TRUE(limits.For(3).alarm.has_value());  // battery voltage
    EXPECT_TRUE(limits.For(14).alarm.has_value()); // battery current in
    EXPECT_TRUE(limits.For(16).warning.has_value());
    EXPECT_TRUE(limits.For(38).alarmOnChange); // boot count
    EXPECT_TRUE(limits.For(46).alarmOnChange); // latch-up
    EXPECT_EQ(limits.NoBeaconMinutes(), 15);
}

// The user's copy wins; a copy that is no plain file or too large is passed over with a note.
TEST(LimitsFile, UserCopyWinsOverTheProgramFolder) {
    // Two copies are set up, one in a program folder and one at the user path, and the user path
    // holds no file at first.
    ScratchDir scratch;
    std::filesystem::create_directories(scratch.Path() / "program");
    std::filesystem::create_directories(scratch.Path() / "config");
    scratch.Write("program/limits.ini", std::string("3 = alarm 1..2\n"));
    const std::string user = scratch.File("config/limits.ini");

    // With no user copy, the program folder's limits.ini is loaded, and source names that file.
    LoadedLimits loaded = LoadLimits(scratch.File("program"), user);
    EXPECT_EQ(loaded.source, scratch.File("program/limits.ini"));
    EXPECT_EQ(loaded.limits.For(3).alarm, (LimitRange{1.0, 2.0}));

    scratch.Write("config/limits.ini", std::string("3 = warn 5..6\n"));
    // The user copy replaces the program copy whole: channel 3 keeps no alarm range from the
    // program copy's line.
    loaded = LoadLimits(scratch.File("program"), user);
    EXPECT_EQ(loaded.source, user);
    EXPECT_FALSE(loaded.limits.For(3).alarm.has_value());
    EXPECT_EQ(loaded.limits.For(3).warning, (LimitRange{5.0, 6.0}));

    // 65 KB of '#' would be read as comment lines, so only its size can make the loader pass it
    // over; it is just over the 64 KB the note names.
    scratch.Write("config/limits.ini", std::string(65 * 1024, '#'));
    loaded = LoadLimits(scratch.File("program"), user);
    EXPECT_EQ(loaded.source, scratch.File("program/limits.ini"));
    EXPECT_EQ(loaded.notes, std::vector<std::string>{user + " ignored: larger than 64 KB"});

    std::filesystem::remove(user);
    // A FIFO in the user copy's place is a path that exists but is not a plain file.
    ASSERT_EQ(::mkfifo(user.c_str(), 0600), 0);
    loaded = LoadLimits(scratch.File("program"), user);
    EXPECT_EQ(loaded.notes, std::vector<std::string>{user + " ignored: not a plain file"});

    // With the program copy gone and the user copy still unusable, the built-in limits are used,
    // and they limit channel 3.
    std::filesystem::remove(scratch.File("program/limits.ini"));
    loaded = LoadLimits(scratch.File("program"), user);
    EXPECT_EQ(loaded.source, "the built-in limits");
    EXPECT_TRUE(loaded.limits.For(3).alarm.has_value());
}

// Only the record's own kind is checked; a counter is judged against the record before it.
TEST(RecordCheck, ListsTheOutOfLimitChannelsOfItsKind) {
    // Channel 3 belongs to kind 0; channels 38 and 40 belong to kind 1.
    std::vector<LimitProblem> problems;
    const LimitSet limits =
        LimitSet::Parse("3 = warn 7000..8300, alarm 6400..8400\n38 = alarm on change\n40 = alarm ..5\n",
                        "limits.ini", problems);
    TelemetryRecord before;
    // Channel 38 was 4 in the record before, so its 5 below counts as a change.
    before.Values[38] = 4;
    TelemetryRecord record;
    record.Values[3] = 6900; // a kind-0 channel: not judged in a kind-1 record
    record.Values[38] = 5;
    // 2 is inside channel 40's range ..5, so channel 40 is not listed.
    record.Values[40] = 2;

    std::vector<std::pair<int, std::string>> found;
    for (const ChannelVerdict& verdict : CheckRecord(limits, RecordKind::Kind1, record, &before))
        found.emplace_back(verdict.channel, verdict.verdict.limit);
    EXPECT_EQ(found, (std::vector<std::pair<int, std::string>>{{38, "changed from 4 (alarm on change)"}}));
    // With no record before, the on-change limit has nothing to compare against, so the kind-1
    // check lists nothing.
    EXPECT_TRUE(CheckRecord(limits, RecordKind::Kind1, record, nullptr).empty());

    // A kind-0 check judges only channel 3. Its 6900 is below the 7000 warning bound but not below
    // 6400, which gives one Warning.
    const std::vector<ChannelVerdict> kind0 = CheckRecord(limits, RecordKind::Kind0, record, nullptr);
    ASSERT_EQ(kind0.size(), 1u);
    EXPECT_EQ(kind0[0].channel, 3);
    EXPECT_EQ(kind0[0].verdict.level, LimitLevel::Warning);
}

} // namespace
} // namespace velkor::test
