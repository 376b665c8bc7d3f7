#pragma once

#include "limits/ChannelLimit.h"
#include "model/ChannelCatalogue.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// A line of a limits file that was not understood, and where.
struct LimitProblem {
    std::string file;
    int line = 0;
    std::string message; // "limits.ini:12: unknown channel "0:Batery Volt"; line skipped"
};

// The limits of every channel and how long live reception may go without a beacon. Read
// from a limits file; the program only ever reads it.
class LimitSet {
public:
    static constexpr int kDefaultNoBeaconMinutes = 15;

    // Reads the text of a limits file. A malformed line, or one for a channel (or
    // NO_BEACON_MINUTES) that an earlier line already set, is reported with its line number
    // and skipped; the rest still applies. A UTF-8 byte-order mark before line 1 is passed
    // over. fileName only names the file in the problems.
    static LimitSet Parse(std::string_view text, const std::string& fileName,
                          std::vector<LimitProblem>& problems);
    // The limits the program ships, for when no limits file is found.
    static LimitSet Defaults();
    // The shipped limits file's text.
    static std::string_view DefaultText();

    const ChannelLimit& For(int channel) const;
    int NoBeaconMinutes() const { return noBeaconMinutes_; }
    bool HasAny() const;

    // Judges a value of a channel; previous as for JudgeValue.
    LimitVerdict Judge(int channel, double value, std::optional<double> previous = std::nullopt) const;

private:
    // The line that set each channel, and NO_BEACON_MINUTES; 0 while none has.
    struct SetOnLines {
        std::array<int, kChannelCount> channels{};
        int noBeaconMinutes = 0;
    };

    bool ApplyLine(std::string_view line, int number, SetOnLines& setOn, std::string& error);
    bool ApplyNoBeaconMinutes(std::string_view value, int number, SetOnLines& setOn, std::string& error);
    bool ApplyChannelLimits(std::string_view key, std::string_view value, int number, SetOnLines& setOn,
                            std::string& error);

    std::array<ChannelLimit, kChannelCount> channels_{};
    int noBeaconMinutes_ = kDefaultNoBeaconMinutes;
};

} // namespace velkor
