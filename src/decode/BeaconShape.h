#pragma once

#include "decode/BeaconDecoder.h"
#include "model/Bytes.h"
#include "model/ChannelCatalogue.h"
#include "model/TelemetryRecord.h"

#include <optional>
#include <span>
#include <string>

namespace velkor {

// The kind of beacon a frame body is, by the load's rule: a payload (the body after its
// command byte) of 96 bytes whose byte 4 is 0 is kind 0, of 136 bytes whose byte 4 is 1 is
// kind 1, whatever the command byte. nullopt for any other body.
std::optional<RecordKind> BeaconKindOf(ByteView body);

// The layout that decodes a beacon of that kind.
std::span<const BeaconField> LayoutOf(RecordKind kind);

// Decodes a whole beacon body of that kind into record, as a load decodes it into a table
// slot: rxTime, the three clock texts and the kind's channels. The other kind's channels
// keep what record held.
void DecodeBeaconBody(RecordKind kind, ByteView body, const std::string& rxTime, TelemetryRecord& record);

} // namespace velkor
