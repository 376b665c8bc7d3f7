#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkor::ui {

// What the debug listing's find box understands: "A2 62 98", "a26298" or "A2 6298" are
// bytes, "#1234" or "line 1234" a line.
struct ListingFindQuery {
    enum class Kind { Invalid, Bytes, Line };
    Kind kind = Kind::Invalid;
    std::vector<std::uint8_t> bytes; // Kind::Bytes
    std::size_t line = 0;            // Kind::Line, counted from 1

    static ListingFindQuery Parse(const QString& text);
    static constexpr const char* kPlaceholder = "bytes: A2 62 98   line: #1234";
};

} // namespace velkor::ui
