/*
 * Searches the listing's raw line bodies for a byte sequence. The search starts partway through
 * one line, runs to the end, wraps to the top, and returns to the start.
 */
#include "ui/main/ListingByteSearch.h"

#include "ui/main/ListingText.h"

#include <algorithm>

namespace velkor::ui {

std::optional<ListingMatch> FindListingBytes(const ListingText& text, const std::vector<std::uint8_t>& bytes,
                                             std::size_t startLine, std::size_t startByte) {
    const std::size_t lineCount = text.LineCount();
    if (lineCount == 0)
        return std::nullopt;
    for (std::size_t step = 0; step <= lineCount; ++step) {
        const std::size_t line = (startLine + step) % lineCount;
        const ByteView body = text.LineBody(line);
        const std::size_t from = step == 0 ? startByte : 0;
        // The last step looks at the start line's bytes before where the first one began.
        const std::size_t before = step == lineCount ? startByte : body.size();
        if (from >= body.size())
            continue;
        const auto found = std::search(body.begin() + static_cast<std::ptrdiff_t>(from), body.end(),
                                       bytes.begin(), bytes.end());
        if (found == body.end())
            continue;
        const auto byte = static_cast<std::size_t>(found - body.begin());
        // On the final step, a match at or after startByte was already seen on step 0.
        if (byte >= before)
            continue;
        // A match on any later step at or above the start line means the search passed the end.
        return ListingMatch{line, byte, step > 0 && line <= startLine};
    }
    return std::nullopt;
}

} // namespace velkor::ui
