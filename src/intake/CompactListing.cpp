/*
 * Keeps listing lines as raw frame bytes in one buffer plus each line's end offset. It turns them
 * into text through FormatListingLine only on request, either one line or the whole listing at
 * once.
 */
#include "intake/CompactListing.h"

#include "model/HugePages.h"
#include "model/ListingLine.h"

#include <algorithm>

namespace velkor {

void CompactListing::AddLine(ByteView body) {
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    ends_.push_back(bytes_.size());
}

void CompactListing::Reserve(std::uint64_t bodyBytes) {
    const std::uint64_t needed = bytes_.size() + bodyBytes;
    if (needed <= bytes_.capacity())
        return;
    // Grows to at least half again the current capacity. With capacity 1000, size 900 and 200
    // bytes coming, needed is 1100, and 1500 is reserved.
    bytes_.reserve(std::max<std::uint64_t>(needed, bytes_.capacity() + bytes_.capacity() / 2));
    AdviseHugePages(bytes_.data() + bytes_.size(), bytes_.capacity() - bytes_.size());
}

ByteView CompactListing::LineBody(std::size_t line) const {
    const std::uint64_t begin = line == 0 ? 0 : ends_[line - 1];
    return ByteView(bytes_.data() + begin, ends_[line] - begin);
}

std::string CompactListing::LineText(std::size_t line) const {
    const ByteView body = LineBody(line);
    std::string text(ListingLineLength(body.size()), '\0');
    FormatListingLine(body, text.data());
    // Drops the two characters of the line's CR LF.
    text.resize(text.size() - 2);
    return text;
}

std::uint64_t CompactListing::TextLength() const {
    // Three characters per byte plus eight per line, so a 4-byte line counts 20. Text() sizes its
    // string by this before formatting into it.
    return 3 * bytes_.size() + (3 + 3 + 2) * static_cast<std::uint64_t>(ends_.size());
}

std::string CompactListing::Text() const {
    std::string text(TextLength(), '\0');
    char* out = text.data();
    for (std::size_t line = 0; line < ends_.size(); ++line)
        out = FormatListingLine(LineBody(line), out);
    return text;
}

} // namespace velkor
