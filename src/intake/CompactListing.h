#pragma once

#include "intake/ListingSink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velkor {

// The debug listing kept as the listed frames' bytes and where each line's bytes end: about
// a third of the listing's text, which is formatted only for the lines someone reads. It
// grows with every listed frame until it is cleared (live reception starts afresh).
class CompactListing : public ListingSink {
public:
    void AddLine(ByteView body) override;
    // Makes room for a load that will add at most bodyBytes bytes, so that a large
    // recording's bytes are placed once instead of copied as the buffer grows.
    void Reserve(std::uint64_t bodyBytes);
    // Forgets every line.
    void Clear() {
        bytes_.clear();
        ends_.clear();
    }

    std::size_t LineCount() const { return ends_.size(); }
    ByteView LineBody(std::size_t line) const;
    // The line's text without its CR LF.
    std::string LineText(std::size_t line) const;
    // The whole listing's text, CR LF after every line, as FormatListingLine writes it.
    std::string Text() const;
    // The length of Text(), without building it.
    std::uint64_t TextLength() const;
    // What the listing holds in memory, for the benchmarks.
    std::size_t MemoryBytes() const { return bytes_.capacity() + ends_.capacity() * sizeof(std::uint64_t); }

private:
    Bytes bytes_;
    std::vector<std::uint64_t> ends_; // line i's bytes are [ends_[i-1], ends_[i])
};

} // namespace velkor
