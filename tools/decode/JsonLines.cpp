/*
 * Renders every stored record as one JSON line: all kind-0 records, then all kind-1 records, each
 * in slot order, with each row built alongside the record of the slot before it.
 */
#include "JsonLines.h"

namespace velkor::cli {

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
