#include "ui/live/MqttRecordRow.h"

#include "limits/RecordCheck.h"
#include "model/TerminalText.h"

#include <cmath>
#include <cstdint>

namespace velkor::ui {
namespace {

// Beyond 2^53 a double no longer holds every integer; such values stay doubles.
constexpr double kLargestExactInteger = 9007199254740992.0;

// An integral value as an integer (4000000000, not 4e+09), any other as the shortest double
// that reads back the same, so that a dashboard sees the numbers the decoder publishes.
nlohmann::ordered_json Number(double value) {
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kLargestExactInteger)
        return static_cast<std::int64_t>(value);
    return value;
}

} // namespace

nlohmann::ordered_json MqttRecordRow(RecordKind kind, int number, const TelemetryRecord& record,
                                     const TelemetryRecord* previous, const LimitSet& limits) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const double value : record.Values)
        values.push_back(Number(value));
    nlohmann::ordered_json row;
    row["kind"] = static_cast<int>(kind);
    row["slot"] = number;
    // Reception times are single-byte text from the modem; JSON wants UTF-8.
    row["rx_time"] = Latin1ToUtf8(record.RxTime);
    row["eps_time"] = Latin1ToUtf8(record.EpsTime);
    row["com_time"] = Latin1ToUtf8(record.ComTime);
    row["obc_time"] = Latin1ToUtf8(record.ObcTime);
    row["values"] = std::move(values);
    nlohmann::ordered_json alarms = nlohmann::ordered_json::array();
    for (const ChannelVerdict& found : CheckRecord(limits, kind, record, previous))
        if (found.verdict.level == LimitLevel::Alarm)
            alarms.push_back(found.channel);
    row["alarms"] = std::move(alarms);
    return row;
}

} // namespace velkor::ui
