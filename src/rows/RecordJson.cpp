/*
 * Builds a record's ordered JSON object. JsonNumber writes whole, exactly representable values as
 * integers. RecordJson fills kind, slot, the four times converted from Latin-1, then the values,
 * always in that key order.
 */
#include "rows/RecordJson.h"

#include "model/TerminalText.h"

#include <cmath>
#include <cstdint>

namespace velkor {
namespace {

// Beyond 2^53 a double no longer holds every integer; such values stay doubles.
constexpr double kLargestExactInteger = 9007199254740992.0;

} // namespace

nlohmann::ordered_json JsonNumber(double value) {
    // Example: 4e9 is finite, whole and within 2^53, so it becomes the int64 4000000000. NaN,
    // infinity, 2.5 and 1e300 stay doubles.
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

} // namespace velkor
