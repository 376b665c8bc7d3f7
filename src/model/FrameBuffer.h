#pragma once

#include "model/Bytes.h"

#include <array>
#include <cstdint>

namespace velkor {

// The current frame, in cells numbered from 1: cell 1 is the KISS command byte and payload
// byte p lies in cell p + 2. Every byte of the body is stored; cells past the body keep
// what an earlier frame left there, and reads outside the buffer give 0.
class FrameBuffer {
public:
    // The longest body that is accepted, and the count that goes with it.
    static constexpr int kMaxBodyLength = 513;
    static constexpr int kMaxFrameCount = kMaxBodyLength - 1;

    // Stores body (1 to kMaxBodyLength bytes) from cell 1 on. Returns false, storing
    // nothing, for an empty or over-long body.
    bool Store(ByteView body);

    // The body length minus one: for a beacon, its payload length.
    int FrameCount() const { return frameCount_; }
    std::uint8_t Cell(int cell) const {
        return cell >= 1 && cell <= kMaxBodyLength ? cells_[static_cast<std::size_t>(cell)] : 0;
    }
    // The stored body: cells 1 to FrameCount() + 1.
    ByteView Body() const { return ByteView(cells_.data() + 1, static_cast<std::size_t>(frameCount_) + 1); }

private:
    std::array<std::uint8_t, kMaxBodyLength + 1> cells_{}; // cell 0 is never used
    int frameCount_ = 0;
};

} // namespace velkor
