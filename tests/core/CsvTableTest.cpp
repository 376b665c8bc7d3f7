/*
 * Checks how RenderCsvTable turns a RecordTable into text: a fixed header line, then one line per
 * record, each line ending in CRLF with every field followed by ";". Each record line has the
 * reception time first and then each channel value with two decimals and the chosen decimal
 * separator, so Values[k] lands in field 1 + k. The tests fill tables through TakeNextSlot, clear
 * them with Reset and split the output with CrLfLines and SemicolonFields. The parameterised cases
 * pin the quoting and formula guard on the reception time field.
 */
#include "export/CsvTable.h"
#include "TextLines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

// The exact expected header, ending in ";\r\n" just like the record lines; the tests compare
// against it whole or strip its length off the front of the output.
const std::string kHeader =
    "time;PV Volt #1;PV Volt #2;PV Volt #1;Battery Volt;Output Curr #1;Output Curr #2;Output Curr #3;"
    "Output Curr #4;Output Curr #5;Output Curr #6;Output Curr #7;PV Curr #1;PV Curr #2;PV Curr #3;"
    "Battery Curr In;Battery Curr Out;Temp #1;Temp #2;Temp #3;Temp #4;Temp #5;Temp #6;Battery Mode;"
    "COM Temp #1;COM Temp #2;RSSI;RF Error;RSSI Background;OBC Curr #1;OBC Curr #2;OBC Curr #3;OBC Curr #4;"
    "OBC Curr #5;OBC Curr #6;OBC Temp #1;OBC Temp #2;WDT I2C;WDT GND;Boot Count;WDT I2C Count;WDT GND Count;"
    "WDT CSP Count #1;WDT CSP Count #2;WDT CSP #1;WDT CSP #2;Boot Cause;LatchUp #1;LatchUp #2;LatchUp #3;"
    "LatchUp #4;LatchUp #5;LatchUp #6;Output Val #1;Output Val #2;Output Val #3;Output Val #4;Output Val #5;"
    "Output Val #6;Output Val #7;Output Val #8;PPT Mode;TX Duty;Total TX Count;Total RX Count;Total TX Bytes;"
    "Total RX Bytes;Boot Count;Boot Cause;TX Bytes;RX Bytes;Config;TX Count;RX Count;OBC Pwr #1;OBC Pwr #2;"
    "OBC Pwr #3;OBC Pwr #4;OBC Pwr #5;OBC Pwr #6;OBC SW Count;File System;OBC Boot Count;OBC Boot Cause;"
    "OBC Clock;\r\n";

// Both an untouched table and one whose only taken slot was dropped by Reset must render as the
// header alone, so Reset must discard the taken slots and their text.
TEST(CsvTable, WithoutKindZeroRecordsHoldsTheHeaderAlone) {
    RecordTable table(true);
    EXPECT_EQ(RenderCsvTable(table), kHeader);
    table.Reset();
    table.TakeNextSlot()->RxTime = "stale";
    table.Reset();
    EXPECT_EQ(RenderCsvTable(table), kHeader);
}

TEST(CsvTable, OneLinePerRecordWithTwoDecimalValues) {
    RecordTable table;
    TelemetryRecord* first = table.TakeNextSlot();
    first->RxTime = "2026-03-14 10:00:00";
    first->Values[0] = 3300;
    first->Values[16] = -12;
    first->Values[23] = 23.5;
    first->Values[35] = -0.5;
    // A second record with an empty reception time, whose line must then start with an empty
    // field.
    table.TakeNextSlot()->RxTime = ""; // decoded before any timestamp

    // Only the decimal mark changes between the runs; the field separator stays ";", so ',' as a
    // decimal mark cannot split a field.
    for (const char separator : {'.', ','}) {
        const std::vector<std::string> lines = CrLfLines(RenderCsvTable(table, separator));
        // The header plus two records gives three lines.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0] + "\r\n", kHeader);
        EXPECT_EQ(SemicolonFields(lines[0]).size(), 85u);

        const std::vector<std::string> fields = SemicolonFields(lines[1]);
        ASSERT_EQ(fields.size(), 85u);
        // Turns the expected '.' text into the current separator, e.g. "23.50" becomes "23,50"
        // when the separator is ','.
        const auto text = [separator](const char* value) {
            std::string t = value;
            for (char& c : t)
                if (c == '.')
                    c = separator;
            return t;
        };
        EXPECT_EQ(fields[0], "2026-03-14 10:00:00");
        EXPECT_EQ(fields[1 + 0], text("3300.00"));
        // A value never set on the record still prints as "0.00".
        EXPECT_EQ(fields[1 + 1], text("0.00"));
        EXPECT_EQ(fields[1 + 16], text("-12.00")) << "numbers never get the formula guard";
        EXPECT_EQ(fields[1 + 23], text("23.50"));
        EXPECT_EQ(fields[1 + 35], text("-0.50"));
        // Field 84 holds Values[83], the last value column this test checks.
        EXPECT_EQ(fields[1 + 83], text("0.00"));

        // The empty time leaves ";" first, then the first value "0.00;".
        EXPECT_EQ(lines[2].substr(0, 6), ";" + text("0.00") + ";");
        EXPECT_EQ(SemicolonFields(lines[2]).size(), 85u);
    }
}

// One case for the reception time field: its input text and the exact first field expected, ";"
// included.
struct QuotingCase {
    const char* name;
    const char* rxTime;
    const char* field; // as written, with its ";"
};

// Lets gtest print a case by its name rather than by its raw members.
void PrintTo(const QuotingCase& c, std::ostream* os) {
    *os << c.name;
}

// Only the reception time comes from the recording's bytes; a character that would shift
// or break the columns puts it in quotes, and one that would start a spreadsheet formula
// gets a "'" in front (before the quoting).
const QuotingCase kQuotingCases[] = {
    {"Plain", "2018-12-03 10:20:30", "2018-12-03 10:20:30;"},
    {"Empty", "", ";"},
    {"Semicolon", "10;20", "\"10;20\";"},
    {"Quote", "say \"hi\"", "\"say \"\"hi\"\"\";"},
    {"CarriageReturn", "a\rb", "\"a\rb\";"},
    {"LineFeed", "a\nb", "\"a\nb\";"},
    {"CommaIsNotSpecial", "1,5", "1,5;"},
    {"Formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\";"},
    {"Plus", "+1+2", "'+1+2;"},
    {"Minus", "-1-2", "'-1-2;"},
    {"At", "@SUM(A1)", "'@SUM(A1);"},
    {"Tab", "\t=1", "'\t=1;"},
    {"LeadingCarriageReturn", "\r=1", "\"'\r=1\";"},
    {"FormulaWithSemicolon", "=1;2", "\"'=1;2\";"},
    {"SignsInsideArePlain", "a-b=c+d@e", "a-b=c+d@e;"},
    {"LeadingBlankIsPlain", " =1", " =1;"},
};

class CsvQuoting : public testing::TestWithParam<QuotingCase> {};

// Worked cases: say "hi" has its inner quotes doubled and the whole text wrapped, giving "say
// ""hi""". With =HYPERLINK("x") the "'" is put in front first and the quoting follows, because of
// the quote characters. A leading tab only gets the "'", while a leading CR gets both the "'" and
// the quotes.
TEST_P(CsvQuoting, ReceptionTimeField) {
    RecordTable table;
    table.TakeNextSlot()->RxTime = GetParam().rxTime;
    const std::string csv = RenderCsvTable(table);
    // Cutting off the header leaves exactly the one record line.
    const std::string line = csv.substr(kHeader.size());
    // Every channel of a new slot is zero, so the rest of the line is kChannelCount copies of
    // "0.00;".
    const std::string zeros = [] {
        std::string z;
        for (int i = 0; i < kChannelCount; ++i)
            z += "0.00;";
        return z;
    }();
    EXPECT_EQ(line, GetParam().field + zeros + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvQuoting, testing::ValuesIn(kQuotingCases),
                         [](const testing::TestParamInfo<QuotingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace velkor::test
