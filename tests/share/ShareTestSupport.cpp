/*
 * Builds the byte material for sharing tests: beacon, timestamp and foreign-station frame bodies,
 * one KISS stream made from them, a payload in hexadecimal and station settings with short waits.
 * Bodies stay unescaped until KissStream frames them, so a test can compare a decoded payload with
 * FrameField of the very body it sent.
 */
#include "ShareTestSupport.h"

namespace velkor::test {

Bytes Beacon(RecordKind kind, std::uint32_t number) {
    // The payload after the leading command byte is filled with 0x11, so the body is 97 or 137
    // bytes in all.
    Bytes body(1 + (kind == RecordKind::Kind0 ? 96 : 136), 0x11);
    body[0] = 0;
    body[1 + 4] = kind == RecordKind::Kind0 ? 0 : 1;
    // The number is stored little-endian in body bytes 9 to 12: 0x01020304 gives 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        body[1 + 8 + i] = static_cast<std::uint8_t>(number >> (8 * i));
    body[20] = 0xC0; // a byte that KISS escapes
    return body;
}

Bytes MsTimestamp(std::int64_t ms) {
    // Brace initialisation makes a one-byte body holding 9, not nine zeros; the milliseconds
    // follow it big-endian.
    Bytes body{9};
    for (int shift = 56; shift >= 0; shift -= 8)
        body.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(ms) >> shift));
    return body;
}

Bytes TextTimestamp(const std::string& text) {
    Bytes body{9};
    body.insert(body.end(), text.begin(), text.end());
    return body;
}

Bytes OtherStationFrame() {
    const std::string text = "OE1XYZ>APRS:!4812.00N/01622.00E-station on the air";
    Bytes body{0};
    body.insert(body.end(), text.begin(), text.end());
    return body;
}

Bytes KissStream(const std::vector<Bytes>& bodies) {
    Bytes stream;
    for (const Bytes& body : bodies) {
        stream.push_back(0xC0);
        for (const std::uint8_t byte : body) {
            // Each body gets 0xC0 on both sides. Inside, 0xC0 becomes DB DC and 0xDB becomes DB
            // DD, so the body {00, C0} yields C0 00 DB DC C0.
            if (byte == 0xC0) {
                stream.push_back(0xDB);
                stream.push_back(0xDC);
            } else if (byte == 0xDB) {
                stream.push_back(0xDB);
                stream.push_back(0xDD);
            } else {
                stream.push_back(byte);
            }
        }
        stream.push_back(0xC0);
    }
    return stream;
}

Bytes RecordingOfBeacons(std::uint32_t count, std::int64_t startMs, std::uint32_t first) {
    std::vector<Bytes> bodies;
    // A count of 3 gives kinds 0, 1, 0, numbered first to first+2 and stamped startMs, +1000 and
    // +2000.
    for (std::uint32_t i = 0; i < count; ++i) {
        bodies.push_back(MsTimestamp(startMs + 1000 * static_cast<std::int64_t>(i)));
        bodies.push_back(Beacon(i % 2 == 0 ? RecordKind::Kind0 : RecordKind::Kind1, first + i));
    }
    return KissStream(bodies);
}

std::string FrameField(const Bytes& body) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Starts at 1 to skip the command byte: {00, AB, 05} gives "AB05".
    for (std::size_t i = 1; i < body.size(); ++i) {
        text += kDigits[body[i] >> 4];
        text += kDigits[body[i] & 0x0F];
    }
    return text;
}

ShareSettings StationSettings(std::vector<std::string> servers, const std::string& outbox) {
    ShareSettings settings;
    settings.servers = std::move(servers);
    settings.callsign = "OE1XYZ-7";
    settings.latitude = 48.2082;
    settings.longitude = 16.3738;
    settings.noradId = 99123;
    settings.outboxPath = outbox;
    settings.version = "9.8.7";
    settings.timing.firstRetry = std::chrono::milliseconds(100);
    settings.timing.longestRetry = std::chrono::milliseconds(1000);
    settings.timing.requestTimeout = std::chrono::milliseconds(2000);
    return settings;
}

} // namespace velkor::test
