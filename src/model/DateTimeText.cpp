/*
 * Converts between a count of UTC seconds and the fixed 19-character text "YYYY-MM-DD HH:MM:SS".
 * Both directions split the time into whole days since 1970-01-01, which the two day-count helpers
 * handle, and the second of the day. The parser checks the text's shape and each field's range
 * before any arithmetic, so the helpers only see dates from 1970 to 9999.
 */
#include "model/DateTimeText.h"

#include <array>
#include <cstdio>

namespace velkor {
namespace {

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to a Gregorian date (H. Hinnant's civil_from_days).
CivilDate CivilFromDays(std::int64_t days) {
    // The shift puts day 0 at 0000-03-01, so each computed year runs March to February and the
    // leap day comes last; 146097 is the day count of 400 Gregorian years.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so mp 10 and 11 are January and February of the next year,
    // which the return adds back.
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Gregorian date to days since 1970-01-01 (H. Hinnant's days_from_civil), for years from 1970 on.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = year / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// Reads exactly width digits at text[at...]; -1 when any of them is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t width) {
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::string UtcDateTimeText(std::int64_t secondsSinceEpoch) {
    constexpr std::int64_t kEndOf9999 = 253402300800; // 10000-01-01 00:00:00
    // Within this range the year always fits four digits, so the text is always 19 characters.
    if (secondsSinceEpoch < 0 || secondsSinceEpoch >= kEndOf9999)
        return {};
    // Example: 86399 gives day 0 and second 86399, so "1970-01-01 23:59:59".
    const std::int64_t days = secondsSinceEpoch / 86400;
    const auto secondOfDay = static_cast<unsigned>(secondsSinceEpoch % 86400);
    const CivilDate date = CivilFromDays(days);
    std::array<char, 32> text{};
    const int length =
        std::snprintf(text.data(), text.size(), "%04d-%02u-%02u %02u:%02u:%02u", static_cast<int>(date.year),
                      date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return std::string(text.data(), static_cast<std::size_t>(length));
}

std::optional<std::int64_t> ParseUtcDateTimeText(std::string_view text) {
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    // The size was checked above, so every Digits read stays inside the text; a non-digit gives
    // -1, which the range checks below reject.
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // A day past the month's end (2026-02-30) is no date.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return std::nullopt;
    // Example: "1970-01-01 00:00:00" gives day 0 and so 0; the day product is 64-bit, so the whole
    // sum is too.
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

} // namespace velkor
