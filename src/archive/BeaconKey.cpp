#include "archive/BeaconKey.h"

#include "archive/ContentDigest.h"

namespace velkor {
namespace {

constexpr std::size_t kEpsClockIndex = 5; // payload byte 4, after the command byte
constexpr int kDigestBits = 31;

} // namespace

std::uint64_t BeaconKey(ByteView body) {
    std::uint64_t clock = 0;
    // Bytes 5 to 8 are read with byte 5 lowest; a body shorter than nine bytes fails the condition
    // at once and gives clock 0.
    for (std::size_t i = kEpsClockIndex + 4; i > kEpsClockIndex && i <= body.size(); --i)
        clock = clock << 8 | body[i - 1];
    // The digest's top 31 bits fill the low bits under the clock.
    const std::uint64_t digest = ContentDigest::Of(body) >> (64 - kDigestBits);
    return clock << kDigestBits | digest;
}

} // namespace velkor
