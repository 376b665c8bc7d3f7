/*
 * Shared JSON pieces: a limit level's name, a time as seconds plus UTC text, and a channel's
 * number, caption, unit and kind from the catalogue.
 */
#include "dashboard/JsonAnswer.h"

#include "model/ChannelCatalogue.h"
#include "model/DateTimeText.h"

#include <string>

namespace velkor::dashboard {

std::string_view LevelName(LimitLevel level) {
    switch (level) {
    case LimitLevel::Warning:
        return "warn";
    case LimitLevel::Alarm:
        return "alarm";
    case LimitLevel::Normal:
        break;
    }
    // Normal, and any value outside the three named levels, falls through to "normal".
    return "normal";
}

nlohmann::json TimeJson(std::int64_t seconds) {
    return {{"seconds", seconds}, {"utc", UtcDateTimeText(seconds)}};
}

nlohmann::json TimeJson(const std::optional<std::int64_t>& seconds) {
    return seconds ? TimeJson(*seconds) : nlohmann::json(nullptr);
}

nlohmann::json ChannelJson(int channel) {
    std::string unit(ChannelCatalogue::Unit(channel));
    // An empty unit or one made only of spaces becomes the empty string; any other unit keeps its
    // spaces.
    if (unit.find_first_not_of(' ') == std::string::npos)
        unit.clear();
    return {{"channel", channel},
            {"caption", std::string(ChannelCatalogue::Caption(channel))},
            {"unit", unit},
            {"kind", static_cast<int>(ChannelCatalogue::TableOf(channel))}};
}

} // namespace velkor::dashboard
