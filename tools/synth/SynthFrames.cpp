/*
 * Building blocks for synthetic recordings: KISS framing and UTC text come from the decoder's own
 * code, and beacon bodies have a fixed length with the kind in payload byte 4.
 */
#include "SynthRecording.h"

#include "SynthTime.h"
#include "intake/KissFrameEncoding.h"

namespace velkor::synth {

void AppendKissFrame(Bytes& out, std::span<const std::uint8_t> body) {
    velkor::AppendKissFrame(out, body);
}

Bytes KissFrame(std::span<const std::uint8_t> body) {
    Bytes out;
    AppendKissFrame(out, body);
    return out;
}

Bytes TimestampBody(std::string_view text) {
    Bytes body(1 + text.size());
    // Command byte 9 marks a timestamp frame; the text follows unescaped here, and AppendKissFrame
    // escapes it.
    body[0] = 9;
    for (std::size_t i = 0; i < text.size(); ++i)
        body[i + 1] = static_cast<std::uint8_t>(text[i]);
    return body;
}

void AppendTimestampFrame(Bytes& out, std::int64_t unixTime) {
    AppendKissFrame(out, TimestampBody(UtcText(unixTime) + "Z"));
}

Bytes Kind0Body() {
    Bytes body(1 + 96, 0);
    // Kind 0's byte is already zero from the fill; setting it keeps the two bodies parallel.
    body[1 + 4] = 0;
    return body;
}

Bytes Kind1Body() {
    Bytes body(1 + 136, 0);
    body[1 + 4] = 1;
    return body;
}

bool IsBeaconShaped(std::span<const std::uint8_t> body) {
    return (body.size() == 1 + 96 && body[1 + 4] == 0) || (body.size() == 1 + 136 && body[1 + 4] == 1);
}

void PutLE(Bytes& body, int payloadOffset, int width, std::uint64_t value) {
    // Index 0 is the command byte, hence +1; at() throws std::out_of_range for a field past the
    // end, and bits of value above width bytes are dropped.
    for (int i = 0; i < width; ++i)
        body.at(static_cast<std::size_t>(payloadOffset + 1 + i)) =
            static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace velkor::synth
