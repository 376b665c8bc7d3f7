#pragma once

#include <compare>
#include <cstddef>

namespace velkor::ui {

// A place in the debug listing's text: before character `column` of `line` (both from 0).
// The line after the last, column 0, is the end of the text.
struct ListingPosition {
    std::size_t line = 0;
    std::size_t column = 0;
    friend auto operator<=>(const ListingPosition&, const ListingPosition&) = default;
};

} // namespace velkor::ui
