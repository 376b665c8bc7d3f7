#pragma once

#include "decode/BeaconDecoder.h"

namespace velkor {

// A kind-1 beacon: payload of 136 bytes whose byte 4 is 1; channels 36 to 83.
inline constexpr int kKind1PayloadLength = 136;

std::span<const BeaconField> Kind1Layout();

// Stores the beacon in the frame buffer as the next record of kind1Records; false when full.
bool DecodeKind1Beacon(const FrameBuffer& frame, const std::string& rxTime, RecordTable& kind1Records);

} // namespace velkor
