/*
 * Builds a 64-bit digest by mixing little-endian 8-byte words into a running state. Up to seven
 * bytes are buffered between calls, so any split of the same bytes mixes the same words. Value
 * finishes a copy, so Add may go on afterwards.
 */
#include "archive/ContentDigest.h"

namespace velkor {
namespace {

constexpr std::uint64_t kMultiplierA = 0x9E37'79B9'7F4A'7C15;
constexpr std::uint64_t kMultiplierB = 0x87C3'7B91'1142'53D5;

std::uint64_t RotateLeft(std::uint64_t value, int bits) {
    // bits must lie in 1..63, because a shift by 64 is undefined; only 31 is used.
    return value << bits | value >> (64 - bits);
}

// Little-endian whatever the machine, so a digest stored on one reads the same on another.
std::uint64_t LoadWord(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = word << 8 | bytes[i];
    return word;
}

// The finaliser of MurmurHash3: every input bit reaches every output bit.
std::uint64_t Avalanche(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51'AFD7'ED55'8CCD;
    h ^= h >> 33;
    h *= 0xC4CE'B9FE'1A85'EC53;
    return h ^ h >> 33;
}

} // namespace

void ContentDigest::Mix(std::uint64_t word) {
    // The word is multiplied before the xor, since * binds tighter than ^.
    state_ = RotateLeft(state_ ^ word * kMultiplierA, 31) * kMultiplierB;
}

void ContentDigest::Add(ByteView bytes) {
    length_ += bytes.size();
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const end = at + bytes.size();
    // Completes a partial word left by the previous call before whole words are read straight from
    // the input.
    while (pendingCount_ > 0 && pendingCount_ < 8 && at < end)
        pending_[pendingCount_++] = *at++;
    if (pendingCount_ == 8) {
        Mix(LoadWord(pending_.data()));
        pendingCount_ = 0;
    }
    for (; end - at >= 8; at += 8)
        Mix(LoadWord(at));
    while (at < end)
        pending_[pendingCount_++] = *at++;
}

std::uint64_t ContentDigest::Value() const {
    ContentDigest last = *this;
    std::array<std::uint8_t, 8> tail{};
    // The leftover bytes are zero-padded. The length is mixed last, so inputs that differ only by
    // trailing zero bytes get different digests.
    for (std::size_t i = 0; i < pendingCount_; ++i)
        tail[i] = pending_[i];
    last.Mix(LoadWord(tail.data()));
    last.Mix(length_);
    return Avalanche(last.state_);
}

} // namespace velkor
