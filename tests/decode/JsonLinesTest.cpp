// The JSON writer's numbers and texts, over their whole range.

#include "JsonLines.h"

#include "model/NumberText.h"

#include <gtest/gtest.h>

namespace velkor::cli {
namespace {

// Every value a beacon field in tenths can take is written in its shortest round-trip form,
// the same text the window shows.
TEST(JsonNumber, WritesEveryTenthsValueInShortestForm) {
    int mismatches = 0;
    for (int raw = -32768; raw <= 32767; ++raw) {
        const double value = raw / 10.0;
        if (JsonNumber(value).dump() != NumberText(value) && ++mismatches <= 5)
            ADD_FAILURE() << raw << ": " << JsonNumber(value).dump() << " vs " << NumberText(value);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(JsonNumber, WritesIntegralValuesAsIntegers) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-32768.0, "-32768"},
        {4294967295.0, "4294967295"},
        {-1.5, "-1.5"},
        {9007199254740992.0, "9007199254740992"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonNumber(c.value).dump(), c.text) << c.value;
}

TEST(Latin1ToUtf8, GivesEachByteItsLatin1Character) {
    const struct {
        std::string latin1;
        std::string utf8;
    } cases[] = {
        {"2018-12-03 10:20:30", "2018-12-03 10:20:30"},
        {"\x7F", "\x7F"},
        {"\x80", "\xC2\x80"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"\xFF\xC0", "\xC3\xBF\xC3\x80"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Latin1ToUtf8(c.latin1), c.utf8);
}

// Every byte a reception time can hold makes valid JSON.
TEST(RecordJson, AcceptsEveryByteInTimes) {
    TelemetryRecord record;
    for (int byte = 0; byte < 256; ++byte)
        record.RxTime.push_back(static_cast<char>(byte));
    const std::string line = RecordJson(RecordKind::Kind0, 1, record).dump();
    EXPECT_EQ(nlohmann::json::parse(line)["rx_time"].get<std::string>(), Latin1ToUtf8(record.RxTime));
}

} // namespace
} // namespace velkor::cli
