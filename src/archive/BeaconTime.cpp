#include "archive/BeaconTime.h"

#include "model/DateTimeText.h"

namespace velkor {

BeaconTime ReceptionBeaconTime(std::string_view rxTime, std::string_view obcTime) {
    if (const auto seconds = ParseUtcDateTimeText(rxTime))
        return {*seconds, BeaconTimeSource::Reception};
    return {ParseUtcDateTimeText(obcTime).value_or(0), BeaconTimeSource::ObcClock};
}

std::string_view TimeSourceName(BeaconTimeSource source) {
    return source == BeaconTimeSource::Reception ? "reception" : "obc_clock";
}

} // namespace velkor
