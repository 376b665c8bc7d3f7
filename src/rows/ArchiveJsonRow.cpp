/*
 * Decodes one archived beacon again into a reused record and builds its JSON object. It then adds
 * the row's time, time source and reception count, ending the line with a newline.
 */
#include "rows/ArchiveJsonRow.h"

#include "decode/BeaconShape.h"
#include "model/DateTimeText.h"
#include "rows/RecordJson.h"

namespace velkor {

std::string ArchiveJsonRow(RecordKind kind, std::size_t number, const BeaconRow& row,
                           TelemetryRecord& scratch) {
    // Cleared because the decoder writes only its own kind's channels and scratch carries the
    // previous row's values.
    scratch.Values.fill(0.0);
    const bool received = row.time.source == BeaconTimeSource::Reception;
    // The reception text is passed only when the row's time came from a reception; otherwise the
    // empty text is passed.
    DecodeBeaconBody(kind, row.body, received ? UtcDateTimeText(row.time.seconds) : std::string(), scratch);
    nlohmann::ordered_json object = RecordJson(kind, static_cast<int>(number), scratch);
    object["utc_time"] = UtcDateTimeText(row.time.seconds);
    object["time_source"] = std::string(TimeSourceName(row.time.source));
    object["receptions"] = row.receptions;
    return object.dump() + "\n";
}

} // namespace velkor
