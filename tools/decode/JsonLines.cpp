#include "JsonLines.h"

#include "limits/RecordCheck.h"

namespace velkor::cli {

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
