/*
 * Builds the beacon bytes that decoder tests feed in, and splits the decoder's text output back
 * apart. A hand-built body starts from its kind's synth body, gets its 32-bit times, then has
 * every FieldCase of its kind written little-endian at that case's offset. Frame and Concat turn
 * bodies into one recording's bytes.
 */
#include "TestBeacons.h"

#include <sstream>

namespace velkor::test {
namespace {

void PutFields(Bytes& body, const std::vector<FieldCase>& fields) {
    for (const FieldCase& field : fields)
        synth::PutLE(body, field.payloadOffset, field.width, field.raw);
}

} // namespace

const std::vector<FieldCase>& Kind0FieldCases() {
    // 0xFFF4 read as a signed 16-bit value is -12; 0xFFF1 is -15 and shows as -1.5, like 237 as
    // 23.7 and 0x8000 (-32768) as -3276.8; the report form drops the trailing zeros the CSV forms
    // keep.
    static const std::vector<FieldCase> cases{
        // channel offset width raw         json       csv "."      csv ","      report ","
        {0, 8, 2, 4100, "4100", "4100.00", "4100,00", "4100"},
        {3, 14, 2, 65535, "65535", "65535.00", "65535,00", "65535"},
        {16, 40, 2, 0xFFF4, "-12", "-12.00", "-12,00", "-12"},
        {22, 52, 1, 3, "3", "3.00", "3,00", "3"},
        {23, 57, 2, 0xFFF1, "-1.5", "-1.50", "-1,50", "-1,5"},
        {24, 59, 2, 237, "23.7", "23.70", "23,70", "23,7"},
        {25, 61, 2, 0xFF9F, "-97", "-97.00", "-97,00", "-97"},
        {34, 83, 2, 1, "0.1", "0.10", "0,10", "0,1"},
        {35, 85, 2, 0x8000, "-3276.8", "-3276.80", "-3276,80", "-3276,8"},
    };
    return cases;
}

const std::vector<FieldCase>& Kind1FieldCases() {
    static const std::vector<FieldCase> cases{
        {38, 16, 4, 4000000000, "4000000000", "", "", "4000000000"},
        {43, 36, 1, 200, "200", "", "", "200"},
        {83, 123, 4, 4294967295, "4294967295", "", "", "4294967295"},
    };
    return cases;
}

Bytes HandBuiltKind0Body() {
    Bytes body = synth::Kind0Body();
    // 1544000000 gives kKind0EpsTime, 1543832430 gives kKind0ComTime and 4294967295 gives
    // kKind0ObcTime.
    synth::PutLE(body, 4, 4, 1544000000); // its low byte is the kind byte, 0
    synth::PutLE(body, 53, 4, 1543832430);
    synth::PutLE(body, 67, 4, 4294967295);
    PutFields(body, Kind0FieldCases());
    return body;
}

Bytes HandBuiltKind1Body() {
    Bytes body = synth::Kind1Body();
    // 1544000001 gives kKind1EpsTime and 1543832430 gives kKind1ObcTime; the time left at 0 gives
    // kKind1ComTime.
    synth::PutLE(body, 4, 4, 1544000001); // its low byte is the kind byte, 1
    synth::PutLE(body, 104, 4, 1543832430);
    PutFields(body, Kind1FieldCases());
    return body;
}

Bytes Kind0BodyWithChannel0(std::uint16_t value) {
    Bytes body = synth::Kind0Body();
    // Channel 0's place, the same as in the first kind-0 field case.
    synth::PutLE(body, 8, 2, value);
    return body;
}

Bytes Kind1BodyWithChannel38(std::uint32_t value) {
    Bytes body = synth::Kind1Body();
    // Channel 38's place, the same as in the first kind-1 field case.
    synth::PutLE(body, 16, 4, value);
    return body;
}

Bytes Frame(const Bytes& body) {
    return synth::KissFrame(body);
}

Bytes TimestampFrame(std::string_view text) {
    return synth::KissFrame(synth::TimestampBody(text));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Strips the '\r' of a "\r\n" end: "a\r\nb\n" gives {"a", "b"}, and a final line end adds
        // no empty line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Each field ends at a ';' and text after the last ';' is dropped, so "a;;b;" gives {"a", "",
    // "b"}.
    for (std::size_t semicolon; (semicolon = line.find(';', start)) != std::string::npos;
         start = semicolon + 1)
        fields.push_back(line.substr(start, semicolon - start));
    return fields;
}

} // namespace velkor::test
