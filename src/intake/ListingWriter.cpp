#include "intake/ListingWriter.h"

#include "model/ListingLine.h"

namespace velkor {

ListingWriter::ListingWriter(std::function<void(std::string_view)> write)
    : write_(std::move(write))
    , block_(kBlockSize, '\0') {}

ListingWriter::~ListingWriter() = default;

void ListingWriter::AddLine(ByteView body) {
    if (block_.size() - used_ < ListingLineLength(body.size()))
        Flush();
    if (block_.size() < ListingLineLength(body.size()))
        block_.resize(ListingLineLength(body.size()));
    used_ = static_cast<std::size_t>(FormatListingLine(body, block_.data() + used_) - block_.data());
}

void ListingWriter::Flush() {
    if (used_ == 0)
        return;
    write_(std::string_view(block_.data(), used_));
    used_ = 0;
}

} // namespace velkor
