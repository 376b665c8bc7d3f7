/*
 * Turns a --size text into a byte count: std::from_chars reads the leading digits, the rest loses
 * its leading spaces and is lower-cased, UnitFactor maps it to a power of 1024, and a product that
 * would not fit in 64 bits gives nullopt.
 */
#include "SizeArgument.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace velkor::synth {
namespace {

// The factor of a unit (already in lower case), or 0 when it is none.
std::uint64_t UnitFactor(std::string_view unit) {
    if (unit.empty() || unit == "b")
        return 1;
    // The letter's place in "kmg" picks the power: for "mib", 'm' is at index 1, so the factor is
    // 1 << 20 once the rest "ib" is accepted.
    const std::size_t power = std::string_view("kmg").find(unit.front());
    const std::string_view rest = unit.substr(1);
    if (power == std::string_view::npos || !(rest.empty() || rest == "b" || rest == "i" || rest == "ib"))
        return 0;
    return std::uint64_t{1} << (10 * (power + 1));
}

} // namespace

std::optional<std::uint64_t> ParseSize(std::string_view text) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    std::string unit(end, text.data() + text.size());
    // Only leading spaces go, so "64 k" parses, but "64k " leaves "k " and fails; an all-space
    // unit is cleared and counts as bytes.
    unit.erase(0, unit.find_first_not_of(' '));
    std::transform(unit.begin(), unit.end(), unit.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::uint64_t factor = UnitFactor(unit);
    if (factor == 0 || number > UINT64_MAX / factor)
        return std::nullopt;
    return number * factor;
}

} // namespace velkor::synth
