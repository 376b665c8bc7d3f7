#pragma once

#include "model/Bytes.h"

#include <cstdint>

namespace velkor {

// The number a beacon body is stored under: the same body always gives the same key. Its
// high bits are the beacon's EPS clock (payload bytes 4 to 7, in both kinds), its low 31
// bits come from the body's ContentDigest. Keys that follow the satellite's clock keep the
// index inserts of one import batch on a few neighbouring pages, where keys of a hash alone
// would touch every page of the index in every batch. Two bodies may share a key; the
// archive compares the bodies themselves and moves the later one on to the next free key.
std::uint64_t BeaconKey(ByteView body);

} // namespace velkor
