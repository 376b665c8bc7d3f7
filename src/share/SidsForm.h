#pragma once

#include "model/Bytes.h"
#include "share/ShareSettings.h"

#include <QByteArray>

#include <cstdint>
#include <string>

namespace velkor {

// The body of one SiDS request, application/x-www-form-urlencoded: noradID, source,
// timestamp, frame (the body after its KISS command byte, upper-case hexadecimal),
// locator=longLat, longitude, latitude and version, in that order.
QByteArray SidsFormBody(const ShareSettings& station, ByteView frameBody, std::int64_t receptionMs);

// "YYYY-MM-DDTHH:MM:SS.mmmZ" for milliseconds since 1970-01-01 00:00:00 UTC.
std::string SidsTimestamp(std::int64_t receptionMs);
// "12.3456E" / "12.3456W" and "45.6789N" / "45.6789S": four decimals, no sign.
std::string SidsLongitude(double longitude);
std::string SidsLatitude(double latitude);

} // namespace velkor
