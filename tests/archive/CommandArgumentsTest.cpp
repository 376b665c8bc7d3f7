// The export's time arguments and channel lists: what each text gives, and the message for
// the ones that give nothing.
#include "model/DateTimeText.h"
#include "rows/ChannelList.h"
#include "rows/TimeArgument.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velkor::archive_cli {
namespace {

// utc is the expected time written as UtcDateTimeText prints it. problem is the text expected
// after the quoted input.
struct TimeCase {
    const char* text;
    const char* utc; // the time it gives, as text; nullptr: none
    const char* problem;
};

// The message for a text that matches none of the three accepted forms.
const char* const kNotATime =
    "is not a time; give YYYY-MM-DD, \"YYYY-MM-DD HH:MM:SS\" or YYYY-MM-DDTHH:MM:SSZ (UTC)";

// A date alone is midnight. 2024-02-29 is a leap day and passes, while 2026-02-29, hour 24 and any
// time before 1970 are refused as off the calendar. A T form without Z, or with an offset, gets a
// message of its own.
const TimeCase kTimeCases[] = {
    {"2026-03-14", "2026-03-14 00:00:00", ""},
    {"2026-03-14 10:00:00", "2026-03-14 10:00:00", ""},
    {"2026-03-14T10:00:00Z", "2026-03-14 10:00:00", ""},
    {"1970-01-01", "1970-01-01 00:00:00", ""},
    {"2024-02-29T23:59:59Z", "2024-02-29 23:59:59", ""},
    {"2026-02-29", nullptr, "is no date and time of the calendar (years 1970 to 9999)"},
    {"2026-03-14 24:00:00", nullptr, "is no date and time of the calendar (years 1970 to 9999)"},
    {"1969-12-31", nullptr, "is no date and time of the calendar (years 1970 to 9999)"},
    {"2026-03-14T10:00:00", nullptr,
     "is not a UTC time: only times ending in Z are taken; give YYYY-MM-DD, \"YYYY-MM-DD HH:MM:SS\" or "
     "YYYY-MM-DDTHH:MM:SSZ (UTC)"},
    {"2026-03-14T10:00:00+01:00", nullptr,
     "is not a UTC time: only times ending in Z are taken; give YYYY-MM-DD, \"YYYY-MM-DD HH:MM:SS\" or "
     "YYYY-MM-DDTHH:MM:SSZ (UTC)"},
    {"2026-3-14", nullptr, kNotATime},
    {"2026-03-14 10:00", nullptr, kNotATime},
    {"14.03.2026", nullptr, kNotATime},
    {"yesterday", nullptr, kNotATime},
    {"", nullptr, kNotATime},
};

void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class TimeArguments : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeArguments, GiveUtcSecondsOrSayWhyNot) {
    const TimeCase& c = GetParam();
    const TimeArgument parsed = ParseTimeArgument(c.text);
    if (c.utc) {
        ASSERT_TRUE(parsed.seconds) << parsed.problem;
        // Printing the seconds again must give the expected UTC text, and a success carries an
        // empty problem.
        EXPECT_EQ(UtcDateTimeText(*parsed.seconds), c.utc);
        EXPECT_EQ(parsed.problem, "");
    } else {
        EXPECT_FALSE(parsed.seconds);
        // A refusal quotes the input in double quotes, then a space, then the reason.
        EXPECT_EQ(parsed.problem, "\"" + std::string(c.text) + "\" " + c.problem);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TimeArguments, testing::ValuesIn(kTimeCases));

struct ChannelCase {
    const char* text;
    RecordKind kind;
    std::vector<int> channels;
    const char* problem;
};

// "16,3, 5 ,3" gives {3, 5, 16}: spaces around items are dropped, the duplicate 3 is dropped and
// the result is in ascending order. "battery volt" matches "Battery Volt" and gives channel 3. A
// name used by two channels needs its number. Numbers outside 0 to 83, or of the other kind, are
// refused, as is an empty item or empty text.
const ChannelCase kChannelCases[] = {
    {"3", RecordKind::Kind0, {3}, ""},
    {"16,3, 5 ,3", RecordKind::Kind0, {3, 5, 16}, ""},
    {"battery volt,Temp #1", RecordKind::Kind0, {3, 16}, ""},
    {"OBC Clock,36", RecordKind::Kind1, {36, 83}, ""},
    {"Boot Cause", RecordKind::Kind0, {}, "no kind-0 channel is called \"Boot Cause\""},
    {"Boot Count",
     RecordKind::Kind1,
     {},
     "channels 38 and 66 are both called \"Boot Count\"; give the number"},
    {"PV Volt #1", RecordKind::Kind0, {}, "channels 0 and 2 are both called \"PV Volt #1\"; give the number"},
    {"40", RecordKind::Kind0, {}, "channel 40 is a kind-1 channel; add --kind 1"},
    {"5", RecordKind::Kind1, {}, "channel 5 is a kind-0 channel; add --kind 0"},
    {"84", RecordKind::Kind1, {}, "there is no channel 84 (channels are 0 to 83)"},
    {"-1", RecordKind::Kind0, {}, "there is no channel -1 (channels are 0 to 83)"},
    {"3,,5", RecordKind::Kind0, {}, "an empty channel name in \"3,,5\""},
    {"", RecordKind::Kind0, {}, "an empty channel name in \"\""},
};

// Shows the quoted text and the kind as a number in gtest's messages.
void PrintTo(const ChannelCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" of kind " << static_cast<int>(c.kind);
}

class ChannelLists : public testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelLists, GiveChannelsInOrderOrSayWhyNot) {
    const ChannelCase& c = GetParam();
    const ChannelList list = ParseChannelList(c.text, c.kind);
    // A refused list gives no channels, and an accepted one gives an empty problem.
    EXPECT_EQ(list.channels, c.channels);
    EXPECT_EQ(list.problem, c.problem);
}

INSTANTIATE_TEST_SUITE_P(Texts, ChannelLists, testing::ValuesIn(kChannelCases));

} // namespace
} // namespace velkor::archive_cli
