#pragma once

#include "model/Bytes.h"
#include "ui/main/ListingPosition.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string_view>
#include <vector>

namespace velkor {
class CompactListing;
}

namespace velkor::ui {

// The text of the debug listing, one line per listed frame ("096 | 00 8A C0 ..."). It keeps
// no text of its own: a line is formatted only when it is asked for, so a listing of
// millions of lines costs its line count and the length of its longest line.
class ListingText {
public:
    // The listing whose text this is; it must outlive this, or be replaced (nullptr).
    void SetListing(const CompactListing* listing);
    // Takes in the lines added to the listing since the last call; false if none came.
    bool TakeNewLines();

    std::size_t LineCount() const { return lineCount_; }
    // Characters of the longest line.
    std::size_t LongestLine() const;
    // Characters of line `line`, without its line end; 0 past the last line.
    std::size_t LineLength(std::size_t line) const;
    // The bytes listed on line `line`.
    ByteView LineBody(std::size_t line) const;
    // Line `line`'s characters without the line end, valid until the next line is formatted.
    std::string_view FormatLine(std::size_t line) const;
    QString LineText(std::size_t line) const;
    // The text between two positions, "\n" after every line but the last.
    QByteArray TextBetween(ListingPosition from, ListingPosition to) const;

    // The column where the text of byte `byte` (from 0) of a line starts.
    static std::size_t ColumnOfByte(std::size_t byte);

private:
    const CompactListing* listing_ = nullptr;
    std::size_t lineCount_ = 0;
    std::size_t longestBody_ = 0;
    mutable std::vector<char> buffer_;
};

} // namespace velkor::ui
