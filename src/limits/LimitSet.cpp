/*
 * Reads a limits file line by line into per-channel limits and the no-beacon time, and judges
 * values with them. Parse numbers every line, skips blank and '#' lines, and hands the rest to
 * ApplyLine. ApplyLine sends NO_BEACON_MINUTES to ApplyNoBeaconMinutes and any other key to
 * ApplyChannelLimits. One SetOnLines, shared through a Parse call, keeps the line that set each
 * channel, so a second line for it is reported with the first one's number.
 */
#include "limits/LimitSet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace velkor {
namespace {

constexpr std::string_view kLimitForms = "warn LOW..HIGH, alarm LOW..HIGH or alarm on change";

std::string_view Trim(std::string_view text) {
    // Spaces and tabs go from both ends, and a carriage return from the end too, so a file with
    // CRLF line endings reads the same.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string Quoted(std::string_view text) {
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "\"" + std::string.
    std::string quoted(1, '"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

// A bound: a finite number. from_chars also reads "nan", "nan(...)" and "inf" in any letter
// case; a NaN bound would put every value outside, and an infinite one is what leaving the
// bound out already says, so neither is a bound here.
bool ParseBound(std::string_view text, double& value, std::string& error) {
    std::string_view digits = text;
    // from_chars takes no leading plus, so one '+' is dropped, but not before '-': "+5" reads 5,
    // while "+-5" and a lone "+" fail below.
    if (!digits.empty() && digits.front() == '+' && (digits.size() == 1 || digits[1] != '-'))
        digits.remove_prefix(1);
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // end must reach the last character, so "5x" or "5 6" is not a number.
    if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size() ||
        std::isnan(value)) {
        error = Quoted(text) + " is not a number";
        return false;
    }
    if (std::isinf(value)) {
        error = Quoted(text) + " is not a finite number (leave the bound out for no limit on that side)";
        return false;
    }
    return true;
}

// "LOW..HIGH" with either bound left out, but not both.
bool ParseRange(std::string_view text, LimitRange& range, std::string& error) {
    // Split at the first "..": "-5..-1" gives low -5 and high -1, and "..2000" gives only a high
    // bound.
    const std::size_t dots = text.find("..");
    if (dots == std::string_view::npos) {
        error = Quoted(text) + " is not a range LOW..HIGH";
        return false;
    }
    const std::string_view low = Trim(text.substr(0, dots));
    const std::string_view high = Trim(text.substr(dots + 2));
    double value = 0;
    if (!low.empty()) {
        if (!ParseBound(low, value, error))
            return false;
        range.low = value;
    }
    if (!high.empty()) {
        if (!ParseBound(high, value, error))
            return false;
        range.high = value;
    }
    if (!range.low && !range.high) {
        error = "the range " + Quoted(text) + " has no bound";
        return false;
    }
    if (range.low && range.high && *range.low > *range.high) {
        error = "the range " + Quoted(text) + " ends below its start";
        return false;
    }
    return true;
}

bool ParseLimit(std::string_view item, ChannelLimit& limit, std::string& error) {
    if (EqualIgnoringCase(item, "alarm on change")) {
        limit.alarmOnChange = true;
        return true;
    }
    // The first space ends the word: "alarm 6400..8400" gives "alarm" and "6400..8400".
    const std::size_t blank = item.find(' ');
    const std::string_view word = item.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view{} : Trim(item.substr(blank));
    std::optional<LimitRange>* target = nullptr;
    if (EqualIgnoringCase(word, "warn") || EqualIgnoringCase(word, "warning"))
        target = &limit.warning;
    else if (EqualIgnoringCase(word, "alarm"))
        target = &limit.alarm;
    // An empty item, as from a trailing comma, has an empty word and also ends here.
    if (target == nullptr || rest.empty()) {
        error = Quoted(item) + " is not a limit (" + std::string(kLimitForms) + ")";
        return false;
    }
    LimitRange range;
    if (!ParseRange(rest, range, error))
        return false;
    *target = range;
    return true;
}

// The channels a line's key names: a number, or "KIND:Caption" (every channel of that kind
// with that caption, letter case ignored).
std::vector<int> ChannelsNamed(std::string_view key) {
    int number = -1;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error == std::errc() && end == key.data() + key.size())
        return ChannelCatalogue::IsValid(number) ? std::vector<int>{number} : std::vector<int>{};
    if (key.size() < 3 || (key[0] != '0' && key[0] != '1') || key[1] != ':')
        return {};
    const RecordKind kind = key[0] == '0' ? RecordKind::Kind0 : RecordKind::Kind1;
    const std::string_view caption = Trim(key.substr(2));
    std::vector<int> channels;
    // Every channel is scanned, so a caption that several channels of the kind share names them
    // all.
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (ChannelCatalogue::TableOf(channel) == kind &&
            EqualIgnoringCase(ChannelCatalogue::Caption(channel), caption))
            channels.push_back(channel);
    return channels;
}

} // namespace

bool LimitSet::ApplyNoBeaconMinutes(std::string_view value, int number, SetOnLines& setOn,
                                    std::string& error) {
    int minutes = 0;
    const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), minutes);
    // Zero, negatives, a leading '+' and trailing text are all rejected.
    if (failure != std::errc() || end != value.data() + value.size() || minutes < 1) {
        error = "NO_BEACON_MINUTES must be a whole number of minutes from 1, not " + Quoted(value);
        return false;
    }
    if (setOn.noBeaconMinutes > 0) {
        error = "NO_BEACON_MINUTES is already set on line " + std::to_string(setOn.noBeaconMinutes);
        return false;
    }
    noBeaconMinutes_ = minutes;
    setOn.noBeaconMinutes = number;
    return true;
}

bool LimitSet::ApplyChannelLimits(std::string_view key, std::string_view value, int number, SetOnLines& setOn,
                                  std::string& error) {
    const std::vector<int> channels = ChannelsNamed(key);
    if (channels.empty()) {
        error = "unknown channel " + Quoted(key) + " (a number from 0 to 83, or 0:Caption or 1:Caption)";
        return false;
    }
    // One ChannelLimit collects every comma-separated item and is given to each named channel.
    ChannelLimit limit;
    // The loop runs while from is at most the size, so the text after the last comma is an item
    // too. In "warn 1..2, alarm 0..3" the first item ends at the comma (9) and the second runs
    // from 10 to the end. An empty value gives one empty item, which fails.
    for (std::size_t from = 0; from <= value.size();) {
        const std::size_t comma = std::min(value.find(',', from), value.size());
        const std::string_view item = Trim(value.substr(from, comma - from));
        // One bad item rejects the whole line before any channel is touched.
        if (!ParseLimit(item, limit, error))
            return false;
        from = comma + 1;
    }
    // A second line for a channel would silently replace the first one's limits, alarm and all.
    for (const int channel : channels) {
        if (const int earlier = setOn.channels[static_cast<std::size_t>(channel)]; earlier > 0) {
            error = "channel " + std::to_string(channel) + " " + Quoted(ChannelCatalogue::Caption(channel)) +
                    " is already limited on line " + std::to_string(earlier);
            return false;
        }
    }
    // Reached only when none of the named channels was set, so a caption that names several is
    // applied to all of them or to none.
    for (const int channel : channels) {
        channels_[static_cast<std::size_t>(channel)] = limit;
        setOn.channels[static_cast<std::size_t>(channel)] = number;
    }
    return true;
}

bool LimitSet::ApplyLine(std::string_view line, int number, SetOnLines& setOn, std::string& error) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        error = "no \"=\" in " + Quoted(line);
        return false;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    // Any key other than this one, in any letter case, is taken as a channel.
    if (EqualIgnoringCase(key, "NO_BEACON_MINUTES"))
        return ApplyNoBeaconMinutes(value, number, setOn, error);
    return ApplyChannelLimits(key, value, number, setOn, error);
}

LimitSet LimitSet::Parse(std::string_view text, const std::string& fileName,
                         std::vector<LimitProblem>& problems) {
    // Editors on some systems begin a UTF-8 file with a byte-order mark; it is no part of line 1.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    LimitSet limits;
    SetOnLines setOn;
    int number = 0;
    // Lines end at '\n', and Trim removes the '\r' of a CRLF ending. A text that ends in '\n'
    // gives no extra empty line, since from then equals the size.
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view line = Trim(text.substr(from, end - from));
        from = end + 1;
        // Blank and comment lines are counted too, so problems carry the line number an editor
        // shows.
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        std::string error;
        // Each Apply step writes only after all its checks pass, so a skipped line leaves the set
        // as it was.
        if (!limits.ApplyLine(line, number, setOn, error))
            problems.push_back({fileName, number,
                                fileName + ":" + std::to_string(number) + ": " + error + "; line skipped"});
    }
    return limits;
}

LimitSet LimitSet::Defaults() {
    std::vector<LimitProblem> ignored;
    return Parse(DefaultText(), "limits.ini", ignored);
}

const ChannelLimit& LimitSet::For(int channel) const {
    // An invalid channel gets this unset limit, which JudgeValue always judges Normal.
    static const ChannelLimit kNone;
    return ChannelCatalogue::IsValid(channel) ? channels_[static_cast<std::size_t>(channel)] : kNone;
}

bool LimitSet::HasAny() const {
    // The no-beacon time does not count: only channel limits make HasAny true.
    return std::any_of(channels_.begin(), channels_.end(),
                       [](const ChannelLimit& limit) { return limit.IsSet(); });
}

LimitVerdict LimitSet::Judge(int channel, double value, std::optional<double> previous) const {
    return JudgeValue(For(channel), value, previous, ChannelCatalogue::Unit(channel));
}

} // namespace velkor
