#include "intake/ListingWriter.h"

#include "model/FrameBuffer.h"
#include "model/ListingLine.h"

namespace velkor {

ListingWriter::ListingWriter(std::function<void(std::string_view)> write)
    : write_(std::move(write))
    , block_(kBlockSize, '\0') {}

ListingWriter::~ListingWriter() = default;

void ListingWriter::AddLine(ByteView body) {
    // After a flush a block always has room for the longest line the dispatcher lists.
    static_assert(ListingLineLength(FrameBuffer::kMaxBodyLength) <= kBlockSize);
    if (block_.size() - used_ < ListingLineLength(body.size()))
        Flush();
    used_ = static_cast<std::size_t>(FormatListingLine(body, block_.data() + used_) - block_.data());
}

void ListingWriter::Flush() {
    if (used_ == 0)
        return;
    write_(std::string_view(block_.data(), used_));
    used_ = 0;
}

} // namespace velkor
