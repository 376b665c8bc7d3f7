#pragma once

#include "decode/BeaconDecoder.h"

namespace velkor {

// A kind-0 beacon: payload of 96 bytes whose byte 4 is 0; channels 0 to 35.
inline constexpr int kKind0PayloadLength = 96;

std::span<const BeaconField> Kind0Layout();

// Stores the beacon in the frame buffer as the next record of kind0Records; false when full.
bool DecodeKind0Beacon(const FrameBuffer& frame, const std::string& rxTime, RecordTable& kind0Records);

} // namespace velkor
