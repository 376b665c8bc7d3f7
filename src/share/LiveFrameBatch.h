#pragma once

#include "model/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace velkor {

// Frames as reception handed them on, one after another in one buffer, each after its
// length, and the places where another live session's frames begin. Adding a frame is a copy
// of its bytes, most often into memory the batch held before: no allocation of its own, so
// the receiving thread pays next to nothing for it. Cleared batches keep their memory.
class LiveFrameBatch {
public:
    void Add(ByteView body);
    // The frames added from now on are another session's.
    void BeginSession();
    // The frames and sessions of other, after those here.
    void Append(const LiveFrameBatch& other);
    // Whether other's frames fit in without growing this batch past the size a flood's batch
    // has; an empty batch takes anything.
    bool HasRoomFor(const LiveFrameBatch& other) const;
    void Clear();

    // Frames added, sessions begun not counted.
    std::size_t Frames() const { return frames_; }
    // The bytes the frames and sessions take here.
    std::size_t Bytes() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // Calls frame(ByteView) for each frame and session() where another session begins, in
    // the order they were added.
    template <class OnFrame, class OnSession>
    void Follow(OnFrame&& frame, OnSession&& session) const;

private:
    using Length = std::uint32_t;
    static constexpr Length kSessionBegins = ~Length{0}; // where a length would stand

    struct Free {
        void operator()(std::uint8_t* bytes) const;
    };

    void Put(Length length, ByteView body);
    void Grow(std::size_t more);

    std::unique_ptr<std::uint8_t[], Free> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t frames_ = 0;
};

template <class OnFrame, class OnSession>
void LiveFrameBatch::Follow(OnFrame&& frame, OnSession&& session) const {
    for (std::size_t at = 0; at < size_;) {
        Length length = 0;
        std::memcpy(&length, bytes_.get() + at, sizeof length);
        at += sizeof length;
        if (length == kSessionBegins) {
            session();
            continue;
        }
        frame(ByteView(bytes_.get() + at, length));
        at += length;
    }
}

} // namespace velkor
