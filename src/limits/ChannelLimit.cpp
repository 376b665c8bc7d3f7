/*
 * Turns one channel's limits and one value into a verdict. It checks the alarm range first, then a
 * change from the previous value, then the warning range, and the first one broken sets the level
 * and the words.
 */
#include "limits/ChannelLimit.h"

#include "model/NumberText.h"

namespace velkor {
namespace {

std::string WithUnit(double value, std::string_view unit) {
    std::string text = NumberText(value);
    if (!unit.empty() && unit != " ")
        text += " " + std::string(unit);
    return text;
}

// "below 6400 mV", "above 8400 mV": the bound that value is past.
std::string PastBound(const LimitRange& range, double value, std::string_view unit) {
    // Called only for a value outside the range, so a value not below low is above high, which is
    // then set.
    if (range.low && value < *range.low)
        return "below " + WithUnit(*range.low, unit);
    return "above " + WithUnit(*range.high, unit);
}

} // namespace

std::string LimitRange::Text() const {
    return (low ? NumberText(*low) : std::string()) + ".." + (high ? NumberText(*high) : std::string());
}

LimitVerdict JudgeValue(const ChannelLimit& limit, double value, std::optional<double> previous,
                        std::string_view unit) {
    if (limit.alarm && !limit.alarm->Contains(value))
        return {LimitLevel::Alarm, PastBound(*limit.alarm, value, unit) + " (alarm)"};
    if (limit.alarmOnChange && previous && *previous != value)
        return {LimitLevel::Alarm, "changed from " + NumberText(*previous) + " (alarm on change)"};
    if (limit.warning && !limit.warning->Contains(value))
        return {LimitLevel::Warning, PastBound(*limit.warning, value, unit) + " (warning)"};
    return {};
}

} // namespace velkor
