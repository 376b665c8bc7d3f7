#include "JsonLines.h"

#include "limits/RecordCheck.h"

#include <cmath>
#include <cstdint>

namespace velkor::cli {
namespace {

// Beyond 2^53 a double no longer holds every integer; such values stay doubles.
constexpr double kLargestExactInteger = 9007199254740992.0;

} // namespace

nlohmann::ordered_json JsonNumber(double value) {
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kLargestExactInteger)
        return static_cast<std::int64_t>(value);
    return value;
}

nlohmann::ordered_json RecordJson(RecordKind kind, int slot, const TelemetryRecord& record) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const double value : record.Values)
        values.push_back(JsonNumber(value));
    nlohmann::ordered_json object;
    object["kind"] = static_cast<int>(kind);
    object["slot"] = slot;
    object["rx_time"] = Latin1ToUtf8(record.RxTime);
    object["eps_time"] = Latin1ToUtf8(record.EpsTime);
    object["com_time"] = Latin1ToUtf8(record.ComTime);
    object["obc_time"] = Latin1ToUtf8(record.ObcTime);
    object["values"] = std::move(values);
    return object;
}

nlohmann::ordered_json RecordRow(RecordKind kind, int slot, const TelemetryRecord& record,
                                 const TelemetryRecord* previous, const LimitSet* limits) {
    nlohmann::ordered_json row = RecordJson(kind, slot, record);
    if (limits != nullptr) {
        nlohmann::ordered_json alarms = nlohmann::ordered_json::array();
        for (const ChannelVerdict& found : CheckRecord(*limits, kind, record, previous))
            if (found.verdict.level == LimitLevel::Alarm)
                alarms.push_back(found.channel);
        row["alarms"] = std::move(alarms);
    }
    return row;
}

std::string RenderJsonLines(const TelemetryStore& store, const LimitSet* limits) {
    std::string out;
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        const RecordTable& table = store.Table(kind);
        for (int slot = 1; slot <= table.Count(); ++slot) {
            out += RecordRow(kind, slot, *table.Record(slot), table.Record(slot - 1), limits).dump();
            out += '\n';
        }
    }
    return out;
}

} // namespace velkor::cli
