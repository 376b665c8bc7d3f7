#include "collector/SidsTimestamp.h"

#include "model/DateTimeText.h"

#include <string>

namespace velkor {
namespace {

constexpr std::size_t kDateTimeLength = 19; // YYYY-MM-DDTHH:MM:SS

// What follows the seconds: a fraction, then the zone that says UTC.
bool UtcTail(std::string_view tail) {
    if (!tail.empty() && tail.front() == '.') {
        std::size_t digits = 1;
        while (digits < tail.size() && tail[digits] >= '0' && tail[digits] <= '9')
            ++digits;
        if (digits == 1)
            return false;
        tail.remove_prefix(digits);
    }
    return tail == "Z" || tail == "+00:00";
}

} // namespace

std::optional<std::int64_t> ParseIsoUtcTime(std::string_view text) {
    if (text.size() <= kDateTimeLength || text[10] != 'T' || !UtcTail(text.substr(kDateTimeLength)))
        return std::nullopt;
    // The date and time in the form the archive's texts take, checked field by field there.
    std::string spaced(text.substr(0, kDateTimeLength));
    spaced[10] = ' ';
    return ParseUtcDateTimeText(spaced);
}

} // namespace velkor
