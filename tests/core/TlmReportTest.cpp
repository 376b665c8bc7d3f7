/*
 * Checks the text report for one record. ReportLinesFor builds a caption, value and unit for each
 * channel from the store's tables for a record number and a decimal separator. RenderTlmReport
 * writes them under a title line, a rule of 54 '=' and a blank line, each line ending in CR LF.
 * Each channel line is the caption padded to 18 characters, ": ", the value, a blank and the unit.
 * PadRight's own rules are checked on their own cases.
 */
#include "export/TlmReport.h"
#include "TextLines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

// A store whose record 1 holds a few known values in each table.
TelemetryStore StoreWithOneRecordEach() {
    TelemetryStore store;
    // Both counts start from 0, so each TakeNextSlot below becomes record 1 of its table.
    store.ResetCounts();
    TelemetryRecord* kind0 = store.Kind0Records.TakeNextSlot();
    kind0->Values[0] = 3300;
    kind0->Values[22] = 2;
    kind0->Values[23] = 23.5;
    kind0->Values[25] = -97;
    TelemetryRecord* kind1 = store.Kind1Records.TakeNextSlot();
    // Records are indexed by channel number, so the kind-1 record also uses Values[45] and
    // Values[83].
    kind1->Values[45] = 7;
    kind1->Values[83] = 1543986688;
    return store;
}

TEST(TlmReport, EightySevenLinesAsTheWindowShowsThem) {
    const TelemetryStore store = StoreWithOneRecordEach();
    const std::vector<std::string> lines = CrLfLines(RenderTlmReport(ReportLinesFor(store, 1)));

    // 3 heading lines plus one line for each of the 84 channels make 87.
    ASSERT_EQ(lines.size(), 87u);
    EXPECT_EQ(lines[0].rfind("Velkor24 Telemetry Decoder   ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), 29u) << "the title names the program's maker";
    EXPECT_EQ(lines[1], std::string(54, '='));
    EXPECT_EQ(lines[2], "");
    // "PV Volt #1" has 10 characters and gets 8 blanks to reach 18.
    EXPECT_EQ(lines[3 + 0], "PV Volt #1        : 3300 mV");
    // Channel 2 shares channel 0's caption and, never written, shows 0.
    EXPECT_EQ(lines[3 + 2], "PV Volt #1        : 0 mV");
    EXPECT_EQ(lines[3 + 22], "Battery Mode      : 2 "); // empty unit: the blank before it stays
    EXPECT_EQ(lines[3 + 23], "COM Temp #1       : 23.5 C");
    // Index 28 is 3 + 25, the line of channel 25.
    EXPECT_EQ(lines[28], "RSSI              : -97 dBm"); // line 29 of the file
    EXPECT_EQ(lines[3 + 45], "Boot Cause        : 7  "); // one-blank unit: two blanks
    EXPECT_EQ(lines[3 + 50], "LatchUp #5        : 0 ");
    EXPECT_EQ(lines[3 + 83], "OBC Clock         : 1543986688 ");
}

TEST(TlmReport, ValuesKeepTheDecimalSeparator) {
    const TelemetryStore store = StoreWithOneRecordEach();
    const std::vector<std::string> lines = CrLfLines(RenderTlmReport(ReportLinesFor(store, 1, ',')));
    ASSERT_EQ(lines.size(), 87u);
    EXPECT_EQ(lines[3 + 23], "COM Temp #1       : 23,5 C");
}

// A record number above a table's count shows no value: the lines keep caption and unit.
TEST(TlmReport, RecordAboveTheCountGivesEmptyValues) {
    const TelemetryStore store = StoreWithOneRecordEach();
    const std::vector<std::string> lines = CrLfLines(RenderTlmReport(ReportLinesFor(store, 2)));
    ASSERT_EQ(lines.size(), 87u);
    // With no value the blanks around it remain, so ":" is followed by two blanks before the unit.
    EXPECT_EQ(lines[3 + 0], "PV Volt #1        :  mV");
    EXPECT_EQ(lines[3 + 45], "Boot Cause        :   ");
    EXPECT_EQ(lines[3 + 83], "OBC Clock         :  ");
}

// A caption of 18 or more characters is neither cut nor padded, so ':' follows it directly.
TEST(TlmReport, CaptionsOfEighteenOrMoreAreWrittenWhole) {
    const std::vector<ReportLine> lines{{"Exactly 18 letters", "1", "V"}, {"Twenty characters!!!", "2", ""}};
    const std::vector<std::string> out = CrLfLines(RenderTlmReport(lines));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[3], "Exactly 18 letters: 1 V");
    EXPECT_EQ(out[4], "Twenty characters!!!: 2 ");
}

struct PadCase {
    const char* text;
    int width;
    const char* padded;
};

// Lets a failing parameter print as its text and width.
void PrintTo(const PadCase& c, std::ostream* os) {
    *os << "\"" << c.text << "\", " << c.width;
}

// PadRight pads with blanks up to width only. Longer texts stay whole, and a width of zero or
// below leaves the text unchanged.
const PadCase kPadCases[] = {
    {"abc", 5, "abc  "}, {"abcde", 5, "abcde"}, {"abcdef", 5, "abcdef"},
    {"", 3, "   "},      {"x", 0, "x"},         {"x", -4, "x"},
};

class PadRightCase : public testing::TestWithParam<PadCase> {};

TEST_P(PadRightCase, PadsShortTextsOnly) {
    EXPECT_EQ(PadRight(GetParam().text, GetParam().width), GetParam().padded);
}

INSTANTIATE_TEST_SUITE_P(Texts, PadRightCase, testing::ValuesIn(kPadCases));

} // namespace
} // namespace velkor::test
