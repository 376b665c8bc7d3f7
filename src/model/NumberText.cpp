#include "model/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace velkor {
namespace {

std::string WithSeparator(const char* begin, const char* end, char decimalSeparator) {
    std::string text(begin, end);
    if (decimalSeparator != '.')
        std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

} // namespace

std::string NumberText(double value, char decimalSeparator) {
    std::array<char, 64> buffer{};
    char* const end = buffer.data() + buffer.size();
    // Plain digits in the range a value box shows them so (4000000000 and 1000000, never
    // 4e+09 or 1e+06, which the shortest form of all would pick); the exponent form only
    // far outside the range of any telemetry value.
    const double magnitude = std::fabs(value);
    const auto result = value == 0.0 || (magnitude >= 1e-5 && magnitude < 1e15)
                            ? std::to_chars(buffer.data(), end, value, std::chars_format::fixed)
                            : std::to_chars(buffer.data(), end, value);
    return WithSeparator(buffer.data(), result.ptr, decimalSeparator);
}

std::string FixedTwoDecimalsText(double value, char decimalSeparator) {
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
    std::string text = WithSeparator(buffer.data(), result.ptr, decimalSeparator);
    // A tiny negative value rounds to zero; zero has no sign in a table.
    const std::string negativeZero{'-', '0', decimalSeparator, '0', '0'};
    if (text == negativeZero)
        text.erase(0, 1);
    return text;
}

} // namespace velkor
