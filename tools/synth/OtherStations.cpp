/*
 * Generates frame bodies from other stations, drawing every choice from one seeded generator so
 * that a seed fixes the bytes. NextFrame picks either an AX.25 UI text frame or a random binary
 * body, then rewrites one byte of any body that IsBeaconShaped flags. A text frame is built from
 * two addresses, the control and PID bytes, and an info string in one of five formats.
 */
#include "OtherStations.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace velkor::synth {
namespace {

// Made-up callsigns: no real station has a Q prefix.
constexpr std::array<const char*, 8> kStations{"Q0GND", "Q1LAB", "Q2UNI", "Q3SAT",
                                               "Q4DIG", "Q5WX",  "Q6RPT", "Q7CLUB"};
constexpr std::array<const char*, 4> kDestinations{"APRS", "BEACON", "CQ", "TELEM"};

} // namespace

Bytes OtherStations::NextFrame() {
    Bytes body = rng_.Chance(0.55) ? TextFrame() : BinaryFrame();
    if (IsBeaconShaped(body))
        body[1 + 4] = 0x5A;
    return body;
}

// An AX.25 address field: six characters shifted left by one, then the SSID byte, whose
// lowest bit marks the last address.
void OtherStations::AppendAddress(Bytes& body, const char* callsign, int ssid, bool last) {
    // Callsigns shorter than six characters are padded with spaces and longer ones are cut to six;
    // 'Q' (0x51) becomes 0xA2.
    const std::size_t length = std::strlen(callsign);
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = i < length ? callsign[i] : ' ';
        body.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(c) << 1));
    }
    // Example: SSID 7 on the last address gives 0x60 | 0x0E | 1 = 0x6F.
    body.push_back(static_cast<std::uint8_t>(0x60 | (ssid & 15) << 1 | (last ? 1 : 0)));
}

Bytes OtherStations::TextFrame() {
    Bytes body{rng_.Chance(0.9) ? std::uint8_t{0x00} : std::uint8_t{0x10}}; // KISS data, port 0 or 1
    // One draw per statement: the order in which a call's arguments are evaluated is up to
    // the compiler, and the bytes must not be.
    const char* destination = kDestinations[static_cast<std::size_t>(rng_.Int(0, kDestinations.size() - 1))];
    const char* source = kStations[static_cast<std::size_t>(rng_.Int(0, kStations.size() - 1))];
    const auto ssid = static_cast<int>(rng_.Int(0, 15));
    // The destination always has SSID 0 and the source always closes the address field, so the
    // info text starts at index 17 of the body.
    AppendAddress(body, destination, 0, false);
    AppendAddress(body, source, ssid, true);
    body.push_back(0x03); // UI frame
    body.push_back(0xF0); // no layer 3
    const std::string info = InfoText();
    body.insert(body.end(), info.begin(), info.end());
    return body;
}

std::string OtherStations::InfoText() {
    std::array<char, 160> text{};
    // Both coordinates are drawn on every call, even for formats that use neither, so each call
    // spends these two draws before the switch.
    const double lat = rng_.Uniform(0, 60), lon = rng_.Uniform(0, 180);
    int length = 0;
    switch (rng_.Int(0, 4)) {
    case 0:
        // Degrees, then minutes: lat 12.5 prints as 1230.00N.
        length = std::snprintf(text.data(), text.size(), "!%02d%05.2fN/%03d%05.2fE-PHG2360 ground station",
                               static_cast<int>(lat), (lat - static_cast<int>(lat)) * 60,
                               static_cast<int>(lon), (lon - static_cast<int>(lon)) * 60);
        break;
    case 1: {
        const auto seq = rng_.Int(0, 999);
        const auto a = rng_.Int(0, 255), b = rng_.Int(0, 255), c = rng_.Int(0, 255);
        length = std::snprintf(text.data(), text.size(), "T#%03lld,%03lld,%03lld,%03lld,000,000,00101100",
                               static_cast<long long>(seq), static_cast<long long>(a),
                               static_cast<long long>(b), static_cast<long long>(c));
        break;
    }
    case 2:
        length = std::snprintf(text.data(), text.size(), ">listening on 435.%03lld, reports welcome",
                               static_cast<long long>(rng_.Int(0, 999)));
        break;
    case 3: {
        const auto* to = kStations[static_cast<std::size_t>(rng_.Int(0, kStations.size() - 1))];
        // %-9s pads the recipient with spaces to nine columns between the two colons.
        length = std::snprintf(text.data(), text.size(), ":%-9s:heard you via the satellite, 73{%lld", to,
                               static_cast<long long>(rng_.Int(1, 99)));
        break;
    }
    default: {
        const auto wind = rng_.Int(0, 359), speed = rng_.Int(0, 40), temp = rng_.Int(10, 95);
        length = std::snprintf(
            text.data(), text.size(), "=%02d%05.2fN\\%03d%05.2fW_%03lld/%03lldg%03lldt%03lld",
            static_cast<int>(lat), (lat - static_cast<int>(lat)) * 60, static_cast<int>(lon),
            (lon - static_cast<int>(lon)) * 60, static_cast<long long>(wind), static_cast<long long>(speed),
            static_cast<long long>(speed + 5), static_cast<long long>(temp));
        break;
    }
    }
    // A negative snprintf result, which signals an encoding error, yields an empty string.
    return std::string(text.data(), static_cast<std::size_t>(std::max(length, 0)));
}

// Another satellite's telemetry: a short header, then values that look random here.
Bytes OtherStations::BinaryFrame() {
    // One command byte plus 24 to 250 random bytes, so bodies run from 25 to 251 bytes.
    Bytes body(static_cast<std::size_t>(rng_.Int(24, 250)) + 1);
    body[0] = 0x00;
    for (std::size_t i = 1; i < body.size(); ++i)
        body[i] = rng_.Byte();
    return body;
}

} // namespace velkor::synth
