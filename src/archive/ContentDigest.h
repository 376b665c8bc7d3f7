#pragma once

#include "model/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velkor {

// A 64-bit digest of bytes fed in pieces of any size, the same on every platform and for
// every way of cutting the same bytes. It names content in the archive (a recording's bytes,
// a beacon's body), so it must never change for a schema: a new digest means a new schema.
// Not cryptographic: the archive compares the bytes themselves where two digests meet.
class ContentDigest {
public:
    void Add(ByteView bytes);
    std::uint64_t Value() const;

    static std::uint64_t Of(ByteView bytes) {
        ContentDigest digest;
        digest.Add(bytes);
        return digest.Value();
    }

private:
    void Mix(std::uint64_t word);

    std::uint64_t state_ = 0x5645'4C4B'4F52'3234; // "VELKOR24"
    std::uint64_t length_ = 0;
    std::array<std::uint8_t, 8> pending_{};
    std::size_t pendingCount_ = 0;
};

} // namespace velkor
