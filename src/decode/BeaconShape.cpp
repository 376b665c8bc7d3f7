/*
 * Tells kind 0 from kind 1 by body length plus a kind byte. A whole body is decoded by copying it
 * into a fresh FrameBuffer and applying that kind's layout.
 */
#include "decode/BeaconShape.h"

#include "decode/Kind0Beacon.h"
#include "decode/Kind1Beacon.h"
#include "model/FrameBuffer.h"

namespace velkor {
namespace {

constexpr std::size_t kKindIndex = 5; // payload byte 4, after the command byte

} // namespace

std::optional<RecordKind> BeaconKindOf(ByteView body) {
    // The length test comes first, so body[5] is only read from a body of 97 or 137 bytes.
    if (body.size() == static_cast<std::size_t>(kKind0PayloadLength) + 1 && body[kKindIndex] == 0)
        return RecordKind::Kind0;
    if (body.size() == static_cast<std::size_t>(kKind1PayloadLength) + 1 && body[kKindIndex] == 1)
        return RecordKind::Kind1;
    return std::nullopt;
}

std::span<const BeaconField> LayoutOf(RecordKind kind) {
    // Any kind other than Kind0 gets the kind-1 layout.
    return kind == RecordKind::Kind0 ? Kind0Layout() : Kind1Layout();
}

void DecodeBeaconBody(RecordKind kind, ByteView body, const std::string& rxTime, TelemetryRecord& record) {
    FrameBuffer frame;
    frame.Store(body);
    DecodeBeaconInto(LayoutOf(kind), frame, rxTime, record);
}

} // namespace velkor
