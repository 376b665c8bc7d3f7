#pragma once

#include "intake/ListingSink.h"

#include <functional>
#include <string>
#include <string_view>

namespace velkor {

// Writes the listing's text on as the frames pass, in blocks, never holding more than one
// block: what a command-line listing of a recording of any size, or of a stream, needs.
class ListingWriter : public ListingSink {
public:
    // write gets each block of text in order; the last one comes from Flush().
    explicit ListingWriter(std::function<void(std::string_view)> write);
    ~ListingWriter() override;
    ListingWriter(const ListingWriter&) = delete;
    ListingWriter& operator=(const ListingWriter&) = delete;

    void AddLine(ByteView body) override;
    // Hands on what is buffered; call at the end, or to let a reader see the lines so far.
    void Flush();

private:
    static constexpr std::size_t kBlockSize = 256 * 1024;
    std::function<void(std::string_view)> write_;
    std::string block_;
    std::size_t used_ = 0;
};

} // namespace velkor
