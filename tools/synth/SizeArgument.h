#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velkor::synth {

// The sizes --size takes: from 1 KB to 64 GB. Larger files are no test of anything the
// smaller ones are not, and fill a disk by mistake.
inline constexpr std::uint64_t kSmallestSize = std::uint64_t{1} << 10;
inline constexpr std::uint64_t kLargestSize = std::uint64_t{64} << 30;

// A size as a number of bytes: whole digits, then optionally a unit, letter case ignored:
// b; k, kb, ki, kib (1024); m, mb, mi, mib; g, gb, gi, gib. nullopt for anything else: a
// sign, a fraction, junk, or more than fits in 64 bits.
std::optional<std::uint64_t> ParseSize(std::string_view text);

} // namespace velkor::synth
