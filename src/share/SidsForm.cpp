/*
 * Builds the URL-encoded form body of a SiDS request. Fields go in a fixed order: the time as UTC
 * with milliseconds and a trailing Z, the location as unsigned degrees with a hemisphere letter,
 * and the frame as upper-case hex without its first byte.
 */
#include "share/SidsForm.h"

#include "model/DateTimeText.h"

#include <cmath>
#include <cstdio>

namespace velkor {
namespace {

std::string Hemisphere(double degrees, char positive, char negative) {
    char text[32];
    // Four decimals of the absolute value and a letter: a longitude of -12.5 gives 12.5000W; zero
    // counts as positive.
    std::snprintf(text, sizeof text, "%.4f%c", std::fabs(degrees), degrees < 0 ? negative : positive);
    return text;
}

void AddField(QByteArray& form, const char* name, const std::string& value) {
    // An ampersand goes before every field but the first; only the value is percent-encoded, the
    // names go in as they are.
    if (!form.isEmpty())
        form += '&';
    form += name;
    form += '=';
    form += QByteArray::fromStdString(value).toPercentEncoding();
}

std::string UpperHex(ByteView bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // The high nibble first, then the low: a byte 0x3A gives "3A".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

} // namespace

std::string SidsTimestamp(std::int64_t receptionMs) {
    // Floors toward negative infinity so the milliseconds stay from 0 to 999: -1 ms gives seconds
    // -1 and milliseconds 999.
    const std::int64_t seconds = receptionMs >= 0 ? receptionMs / 1000 : (receptionMs - 999) / 1000;
    const auto milliseconds = static_cast<int>(receptionMs - seconds * 1000);
    std::string text = UtcDateTimeText(seconds);
    // The character at index 10 becomes 'T', the form ShareReceptionMs also accepts there.
    if (text.size() > 10)
        text[10] = 'T';
    char fraction[8];
    // ".%03dZ" fills seven characters and the terminator, which fits the eight bytes.
    std::snprintf(fraction, sizeof fraction, ".%03dZ", milliseconds);
    return text + fraction;
}

std::string SidsLongitude(double longitude) {
    return Hemisphere(longitude, 'E', 'W');
}

std::string SidsLatitude(double latitude) {
    return Hemisphere(latitude, 'N', 'S');
}

QByteArray SidsFormBody(const ShareSettings& station, ByteView frameBody, std::int64_t receptionMs) {
    QByteArray form;
    form.reserve(512);
    AddField(form, "noradID", std::to_string(station.noradId));
    AddField(form, "source", station.callsign);
    AddField(form, "timestamp", SidsTimestamp(receptionMs));
    // The frame goes without its first byte, as ShareReceptionMs also skips the first byte of a
    // timestamp body.
    AddField(form, "frame", UpperHex(frameBody.empty() ? frameBody : frameBody.subspan(1)));
    AddField(form, "locator", "longLat");
    AddField(form, "longitude", SidsLongitude(station.longitude));
    AddField(form, "latitude", SidsLatitude(station.latitude));
    AddField(form, "version", station.version);
    return form;
}

} // namespace velkor
