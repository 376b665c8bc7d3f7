/*
 * Checks the text forms of times and numbers. UnixTimeText turns a second count held in a double
 * into "YYYY-MM-DD HH:MM:SS" in UTC, or into "" when the count is not a whole number from 0 to
 * 4294967295. ParseUtcDateTimeText reads only that exact text back into int64 seconds, and
 * UtcDateTimeText must write the same text again. NumberText gives the shortest text that reads
 * back to the same double, and FixedTwoDecimalsText gives exactly two decimals, both with a chosen
 * decimal separator. The UnixTimeText cases run under a TZ that SetUp sets and TearDown restores.
 */
#include "decode/FieldReaders.h"
#include "model/DateTimeText.h"
#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace velkor::test {
namespace {

// An empty text means UnixTimeText must reject the count.
struct TimeCase {
    double seconds;
    const char* text;
};

void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << std::fixed << c.seconds << " s";
}

// The accepted counts cross 2147483648, so a signed 32-bit step would show. Negative, fractional,
// 4294967296, NaN and infinite counts must all give "".
const TimeCase kTimeCases[] = {
    {0, "1970-01-01 00:00:00"},
    {1543986688, "2018-12-05 05:11:28"},
    {951782400, "2000-02-29 00:00:00"},
    {2147483647, "2038-01-19 03:14:07"},
    {2147483648.0, "2038-01-19 03:14:08"},
    {4294967295.0, "2106-02-07 06:28:15"},
    {-1, ""},
    {0.5, ""},
    {1543986688.25, ""},
    {4294967296.0, ""},
    {std::numeric_limits<double>::quiet_NaN(), ""},
    {std::numeric_limits<double>::infinity(), ""},
};

// The machine's zone must not matter: run every case with a zone far from UTC and with
// a half-hour offset, so that any use of local time shows.
class UnixTimeTextCase : public testing::TestWithParam<TimeCase> {
protected:
    // Keeps the old TZ so it can be restored; tzset makes the C library read the new value before
    // the test runs.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ"))
            savedTz_ = tz;
        ::setenv("TZ", "VLK-13:45", 1);
        ::tzset();
    }
    // Puts TZ back, or removes it if it was unset, so later tests see the original zone; tzset
    // reloads it.
    void TearDown() override {
        if (savedTz_)
            ::setenv("TZ", savedTz_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Stays empty when TZ was not set at SetUp.
    std::optional<std::string> savedTz_;
};

TEST_P(UnixTimeTextCase, IsUtcWhateverTheZone) {
    EXPECT_EQ(UnixTimeText(GetParam().seconds), GetParam().text) << "seconds " << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Counts, UnixTimeTextCase, testing::ValuesIn(kTimeCases));

struct ParseCase {
    const char* text;
    // nullopt means the text must be rejected.
    std::optional<std::int64_t> seconds;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

// Leap days are accepted in 2000 and 2024 but refused in 2026 and 2100 (a century year not
// divisible by 400). Also refused: April 31, any time before 1970, a trailing Z, a 'T', a letter O
// in place of a zero, and the empty text.
const ParseCase kParseCases[] = {
    {"1970-01-01 00:00:00", 0},
    {"2026-03-14 10:00:00", 1773482400},
    {"2000-02-29 00:00:00", 951782400},
    {"9999-12-31 23:59:59", 253402300799},
    {"2024-02-29 23:59:59", 1709251199},
    {"2026-02-29 00:00:00", std::nullopt},
    {"2100-02-29 00:00:00", std::nullopt},
    {"2026-04-31 00:00:00", std::nullopt},
    {"1969-12-31 23:59:59", std::nullopt},
    {"2026-03-14 10:00:00Z", std::nullopt},
    {"2026-03-14T10:00:00", std::nullopt},
    {"2026-03-14 1O:00:00", std::nullopt},
    {"", std::nullopt},
};

class UtcTextParse : public testing::TestWithParam<ParseCase> {};

// The reverse of the time text: exact texts only, and every one reads back as itself.
TEST_P(UtcTextParse, ReadsExactUtcTextsOnly) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseUtcDateTimeText(c.text), c.seconds);
    // Only accepted texts are checked to come back unchanged.
    if (c.seconds) {
        EXPECT_EQ(UtcDateTimeText(*c.seconds), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, UtcTextParse, testing::ValuesIn(kParseCases));

struct NumberCase {
    double value;
    char separator;
    const char* shortest; // NumberText
    const char* fixed;    // FixedTwoDecimalsText
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.shortest << " with '" << c.separator << "'";
}

// 0.1 + 0.2 needs 17 digits to read back exactly. The fixed form rounds 2.999 up to "3.00", and
// -0.001 and -0.004 both round to "0.00" with no minus sign.
const NumberCase kNumberCases[] = {
    {0, '.', "0", "0.00"},
    {2.5, '.', "2.5", "2.50"},
    {-12, '.', "-12", "-12.00"},
    {23.5, ',', "23,5", "23,50"},
    {-0.5, ',', "-0,5", "-0,50"},
    {4294967295.0, '.', "4294967295", "4294967295.00"},
    {65336, ',', "65336", "65336,00"},
    {0.1 + 0.2, '.', "0.30000000000000004", "0.30"},
    {-755.5, '.', "-755.5", "-755.50"},
    {2.999, '.', "2.999", "3.00"},
    {-0.001, '.', "-0.001", "0.00"},
    {-0.004, ',', "-0,004", "0,00"},
};

class NumberTexts : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTexts, ShortestRoundTripAndTwoDecimals) {
    const NumberCase& c = GetParam();
    const std::string shortest = NumberText(c.value, c.separator);
    EXPECT_EQ(shortest, c.shortest);
    EXPECT_EQ(FixedTwoDecimalsText(c.value, c.separator), c.fixed);
    // strtod reads only '.' as the decimal mark, so the read-back check is limited to those cases.
    if (c.separator == '.') {
        EXPECT_EQ(std::strtod(shortest.c_str(), nullptr), c.value) << "does not read back";
    }
}

INSTANTIATE_TEST_SUITE_P(Values, NumberTexts, testing::ValuesIn(kNumberCases));

} // namespace
} // namespace velkor::test
