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
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

} // namespace

std::string UtcDateTimeText(std::int64_t secondsSinceEpoch) {
    constexpr std::int64_t kEndOf9999 = 253402300800; // 10000-01-01 00:00:00
    if (secondsSinceEpoch < 0 || secondsSinceEpoch >= kEndOf9999)
        return {};
    const std::int64_t days = secondsSinceEpoch / 86400;
    const auto secondOfDay = static_cast<unsigned>(secondsSinceEpoch % 86400);
    const CivilDate date = CivilFromDays(days);
    std::array<char, 32> text{};
    const int length =
        std::snprintf(text.data(), text.size(), "%04d-%02u-%02u %02u:%02u:%02u", static_cast<int>(date.year),
                      date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return std::string(text.data(), static_cast<std::size_t>(length));
}

} // namespace velkor
