#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// A range of values; a missing bound does not limit. A value on a bound is inside.
struct LimitRange {
    std::optional<double> low;
    std::optional<double> high;

    bool Contains(double value) const { return (!low || value >= *low) && (!high || value <= *high); }
    // "6400..8400", "..2000", "0.." as the limits file writes it.
    std::string Text() const;
    bool operator==(const LimitRange&) const = default;
};

// How far a value is from normal.
enum class LimitLevel { Normal = 0, Warning = 1, Alarm = 2 };

// What is set for one channel.
struct ChannelLimit {
    std::optional<LimitRange> warning;
    std::optional<LimitRange> alarm;
    bool alarmOnChange = false; // counters: any change since the record before is an alarm

    bool IsSet() const { return warning || alarm || alarmOnChange; }
    bool operator==(const ChannelLimit&) const = default;
};

// The verdict on one value, with the limit it broke in words ("below 6400 mV (alarm)").
struct LimitVerdict {
    LimitLevel level = LimitLevel::Normal;
    std::string limit; // empty when normal
};

// Judges a value of a channel with these limits. previous is the channel's value in the record
// before it in its table, when there is one.
LimitVerdict JudgeValue(const ChannelLimit& limit, double value, std::optional<double> previous,
                        std::string_view unit);

} // namespace velkor
