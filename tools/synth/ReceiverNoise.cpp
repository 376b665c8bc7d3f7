#include "ReceiverNoise.h"

#include <array>

namespace velkor::synth {
namespace {
constexpr std::uint8_t FEND = 0xC0, FESC = 0xDB, TFEND = 0xDC, TFESC = 0xDD;
} // namespace

void ReceiverNoise::MaybeAppendBurst(Bytes& out) {
    if (!rng_.Chance(0.35))
        return;
    const auto pieces = rng_.Int(1, 3);
    for (std::int64_t i = 0; i < pieces; ++i) {
        switch (rng_.Int(0, 5)) {
        case 0:
            AppendOtherCommand(out);
            break;
        case 1:
            AppendKindMismatch(out);
            break;
        case 2:
            AppendNearMiss(out);
            break;
        case 3:
            AppendFendRun(out);
            break;
        case 4:
            AppendStrayEscapes(out);
            break;
        default:
            AppendTinyFrame(out);
            break;
        }
    }
}

Bytes ReceiverNoise::RandomBody(std::uint8_t command, int payloadLength) {
    Bytes body(static_cast<std::size_t>(payloadLength) + 1);
    body[0] = command;
    for (std::size_t i = 1; i < body.size(); ++i)
        body[i] = rng_.Byte();
    return body;
}

// KISS commands other than data and timestamps: TX delay, persistence, slot time,
// and frames for other ports.
void ReceiverNoise::AppendOtherCommand(Bytes& out) {
    constexpr std::array<std::uint8_t, 8> commands{0x01, 0x02, 0x03, 0x05, 0x06, 0x10, 0x20, 0xFF};
    const auto command = commands[static_cast<std::size_t>(rng_.Int(0, commands.size() - 1))];
    int length = static_cast<int>(rng_.Int(0, 250));
    if (length == 96 || length == 136)
        ++length;
    AppendKissFrame(out, RandomBody(command, length));
}

// The right length with the wrong kind byte.
void ReceiverNoise::AppendKindMismatch(Bytes& out) {
    const bool asKind0 = rng_.Chance(0.5);
    Bytes body = RandomBody(0x00, asKind0 ? 96 : 136);
    constexpr std::array<std::uint8_t, 4> wrongForKind0{0x01, 0x02, 0x80, 0xFF};
    constexpr std::array<std::uint8_t, 4> wrongForKind1{0x00, 0x02, 0x81, 0xFF};
    const auto pick = static_cast<std::size_t>(rng_.Int(0, 3));
    body[1 + 4] = asKind0 ? wrongForKind0[pick] : wrongForKind1[pick];
    AppendKissFrame(out, body);
}

// The right kind byte with a length one off.
void ReceiverNoise::AppendNearMiss(Bytes& out) {
    constexpr std::array<int, 4> lengths{95, 97, 135, 137};
    const int length = lengths[static_cast<std::size_t>(rng_.Int(0, 3))];
    Bytes body = RandomBody(0x00, length);
    body[1 + 4] = length < 100 ? 0 : 1;
    AppendKissFrame(out, body);
}

void ReceiverNoise::AppendFendRun(Bytes& out) {
    out.insert(out.end(), static_cast<std::size_t>(rng_.Int(2, 10)), FEND);
}

// A frame with FESC bytes that start no escape pair: each stays in the body as data, and
// one may stand last, just before the closing FEND.
void ReceiverNoise::AppendStrayEscapes(Bytes& out) {
    const Bytes body = RandomBody(0x00, static_cast<int>(rng_.Int(4, 80)));
    out.push_back(FEND);
    for (const std::uint8_t byte : body) {
        if (byte != TFEND && byte != TFESC && rng_.Chance(0.08))
            out.push_back(FESC);
        if (byte == FEND || byte == FESC) {
            out.push_back(FESC);
            out.push_back(byte == FEND ? TFEND : TFESC);
        } else {
            out.push_back(byte);
        }
    }
    if (rng_.Chance(0.5))
        out.push_back(FESC);
    out.push_back(FEND);
}

// Bodies of a byte or a few: a lone data or timestamp command, or a timestamp cut short.
void ReceiverNoise::AppendTinyFrame(Bytes& out) {
    switch (rng_.Int(0, 3)) {
    case 0:
        AppendKissFrame(out, Bytes{0x00});
        break;
    case 1:
        AppendKissFrame(out, Bytes{0x09});
        break;
    case 2:
        AppendKissFrame(out, TimestampBody("2026-0"));
        break;
    default:
        out.push_back(FESC); // a lone FESC between two frames is a frame of its own
        out.push_back(FEND);
        break;
    }
}

void ReceiverNoise::AppendUnclosedTail(Bytes& out) {
    const Bytes body = RandomBody(0x00, static_cast<int>(rng_.Int(10, 90)));
    Bytes framed = KissFrame(body);
    framed.pop_back(); // no closing FEND: the recorder stopped in the middle
    out.insert(out.end(), framed.begin(), framed.end());
}

} // namespace velkor::synth
