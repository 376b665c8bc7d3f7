/*
 * Parses one signed or hemisphere-lettered coordinate: the sign is taken off first, the rest must
 * be a plain decimal, and from_chars converts it.
 */
#include "collector/SidsCoordinate.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace velkor {
namespace {

bool SameLetter(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// Digits with at most one decimal point, at least one digit: no exponent, no "inf" or "nan",
// which from_chars would take.
bool PlainDecimal(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

} // namespace

std::optional<double> ParseSidsCoordinate(std::string_view text, char positive, char negative, double limit) {
    double sign = 1;
    // A hemisphere letter is looked for before a sign, so "-12.5W" loses the W and then fails
    // because '-' is no plain decimal character; "12.5w" gives -12.5.
    if (!text.empty() && (SameLetter(text.back(), positive) || SameLetter(text.back(), negative))) {
        sign = SameLetter(text.back(), negative) ? -1 : 1;
        text.remove_suffix(1);
    } else if (!text.empty() && text.front() == '-') {
        sign = -1;
        text.remove_prefix(1);
    } else if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (!PlainDecimal(text))
        return std::nullopt;
    double degrees = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), degrees);
    // The sign is already off, so only the upper bound needs checking: "180E" passes at limit 180,
    // "180.5E" does not.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(degrees) ||
        degrees > limit)
        return std::nullopt;
    return sign * degrees;
}

} // namespace velkor
