#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkor::ui {

class ListingText;

// A byte sequence found in the debug listing: at byte `byte` (from 0) of line `line`.
struct ListingMatch {
    std::size_t line = 0;
    std::size_t byte = 0;
    // The search went past the last line and on from the top.
    bool wrapped = false;
};

// Finds `bytes` in the listing's lines from byte `startByte` of line `startLine` on; around
// the end to the top and back to where it started. Nothing in an empty listing.
std::optional<ListingMatch> FindListingBytes(const ListingText& text, const std::vector<std::uint8_t>& bytes,
                                             std::size_t startLine, std::size_t startByte);

} // namespace velkor::ui
