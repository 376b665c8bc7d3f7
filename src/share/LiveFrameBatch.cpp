#include "share/LiveFrameBatch.h"

#include "model/HugePages.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace velkor {
namespace {

// A batch that outgrows kSmallBytes is a flood's: it jumps to kFloodBytes at once, in huge
// pages whole (aligned to them, so that none of it is left to 4 KB pages).
constexpr std::size_t kSmallBytes = std::size_t{256} << 10;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kFloodBytes = 4 * kHugePage;

} // namespace

void LiveFrameBatch::Free::operator()(std::uint8_t* bytes) const {
    std::free(bytes);
}

void LiveFrameBatch::Add(ByteView body) {
    Put(static_cast<Length>(body.size()), body);
    ++frames_;
}

void LiveFrameBatch::BeginSession() {
    Put(kSessionBegins, {});
}

void LiveFrameBatch::Append(const LiveFrameBatch& other) {
    if (other.size_ == 0)
        return;
    if (capacity_ - size_ < other.size_)
        Grow(other.size_);
    std::memcpy(bytes_.get() + size_, other.bytes_.get(), other.size_);
    size_ += other.size_;
    frames_ += other.frames_;
}

bool LiveFrameBatch::HasRoomFor(const LiveFrameBatch& other) const {
    return size_ == 0 || size_ + other.size_ <= kFloodBytes;
}

void LiveFrameBatch::Clear() {
    size_ = 0;
    frames_ = 0;
}

void LiveFrameBatch::Put(Length length, ByteView body) {
    const std::size_t more = sizeof length + body.size();
    if (capacity_ - size_ < more)
        Grow(more);
    std::memcpy(bytes_.get() + size_, &length, sizeof length);
    if (!body.empty())
        std::memcpy(bytes_.get() + size_ + sizeof length, body.data(), body.size());
    size_ += more;
}

// While the outbox's thread catches up, a flood's frames go to memory that is new, and a
// page fault every 4 KB costs more than the copies themselves: a batch past a radio's few
// frames grows in huge pages.
void LiveFrameBatch::Grow(std::size_t more) {
    std::size_t capacity = std::max(size_ + more, 2 * capacity_);
    const bool flood = capacity > kSmallBytes;
    if (flood)
        capacity = (std::max(capacity, kFloodBytes) + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = flood ? std::aligned_alloc(kHugePage, capacity) : std::malloc(capacity);
    if (memory == nullptr)
        throw std::bad_alloc();
    std::unique_ptr<std::uint8_t[], Free> bigger(static_cast<std::uint8_t*>(memory));
    if (flood)
        AdviseHugePages(bigger.get(), capacity); // before the first byte is written
    if (size_ > 0)
        std::memcpy(bigger.get(), bytes_.get(), size_);
    bytes_ = std::move(bigger);
    capacity_ = capacity;
}

} // namespace velkor
