/*
 * Turns a CompactListing into text on demand. SetListing points at a listing and forgets the
 * counts, and TakeNewLines counts its lines and tracks the longest body. The other calls format a
 * line from its bytes into one reused buffer. Lengths come from body sizes, so measuring formats
 * nothing.
 */
#include "ui/main/ListingText.h"

#include "intake/CompactListing.h"
#include "model/ListingLine.h"

#include <algorithm>

namespace velkor::ui {
namespace {

constexpr std::size_t kCountColumns = 6; // "096 | " before the first byte

} // namespace

// Three columns per byte after the count: byte 2 starts at 6 + 3 × 2 = 12.
std::size_t ListingText::ColumnOfByte(std::size_t byte) {
    return kCountColumns + 3 * byte;
}

void ListingText::SetListing(const CompactListing* listing) {
    listing_ = listing;
    lineCount_ = 0;
    longestBody_ = 0;
}

// Only lines added since the last call are measured, and a null listing counts as empty.
bool ListingText::TakeNewLines() {
    const std::size_t count = listing_ ? listing_->LineCount() : 0;
    if (count == lineCount_)
        return false;
    for (std::size_t line = lineCount_; line < count; ++line)
        longestBody_ = std::max(longestBody_, listing_->LineBody(line).size());
    lineCount_ = count;
    return true;
}

std::size_t ListingText::LongestLine() const {
    // The 2 taken off are the line end that ListingLineLength counts and the text leaves out.
    return lineCount_ == 0 ? 0 : ListingLineLength(longestBody_) - 2;
}

std::size_t ListingText::LineLength(std::size_t line) const {
    return line < lineCount_ ? ListingLineLength(listing_->LineBody(line).size()) - 2 : 0;
}

ByteView ListingText::LineBody(std::size_t line) const {
    return listing_->LineBody(line);
}

// The line must be below the count, which is not checked here. The buffer only grows, and the
// returned view points into it, so the next call overwrites that text.
std::string_view ListingText::FormatLine(std::size_t line) const {
    const ByteView body = listing_->LineBody(line);
    const std::size_t length = ListingLineLength(body.size());
    if (buffer_.size() < length)
        buffer_.resize(length);
    FormatListingLine(body, buffer_.data());
    return {buffer_.data(), length - 2};
}

QString ListingText::LineText(std::size_t line) const {
    if (line >= lineCount_)
        return {};
    const std::string_view text = FormatLine(line);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray ListingText::TextBetween(ListingPosition from, ListingPosition to) const {
    const ListingPosition end{lineCount_, 0};
    from = std::min(from, end);
    to = std::min(to, end);
    if (from >= to)
        return {};
    // Measured first, so that a long selection is written into one allocation.
    qsizetype size = 0;
    for (std::size_t line = from.line; line <= to.line && line < lineCount_; ++line) {
        const std::size_t length = LineLength(line);
        const std::size_t first = line == from.line ? std::min(from.column, length) : 0;
        const std::size_t last = line == to.line ? std::min(to.column, length) : length;
        size += static_cast<qsizetype>(last - first) + (line < to.line ? 1 : 0);
    }
    QByteArray text;
    text.reserve(size);
    for (std::size_t line = from.line; line <= to.line && line < lineCount_; ++line) {
        const std::string_view characters = FormatLine(line);
        const std::size_t length = characters.size();
        const std::size_t first = line == from.line ? std::min(from.column, length) : 0;
        const std::size_t last = line == to.line ? std::min(to.column, length) : length;
        text.append(characters.data() + first, static_cast<qsizetype>(last - first));
        if (line < to.line)
            text.append('\n');
    }
    return text;
}

} // namespace velkor::ui
