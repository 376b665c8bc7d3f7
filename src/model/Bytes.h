#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velkor {

// Recordings, frames and payloads are bytes: every value stands for itself.
using ByteView = std::span<const std::uint8_t>;
using Bytes = std::vector<std::uint8_t>;

} // namespace velkor
