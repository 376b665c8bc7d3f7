#pragma once

#include "intake/KissFrameCutter.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace velkor {

// Calls onFrame(ByteView body, std::size_t offset) for every frame body of a whole
// recording, in file order, as the streaming cutter gives them for the recording fed in one
// piece; offset is where the frame starts in content. Bodies over the cutter's limit are
// skipped.
// The body view is only valid during the call. A callback returning bool stops the walk
// with false.
template <class OnFrame>
void ForEachKissFrame(ByteView content, OnFrame&& onFrame) {
    struct Sink {
        OnFrame& onFrame;
        bool Frame(ByteView body, std::uint64_t offset) {
            if constexpr (std::is_same_v<std::invoke_result_t<OnFrame&, ByteView, std::size_t>, bool>) {
                return onFrame(body, static_cast<std::size_t>(offset));
            } else {
                onFrame(body, static_cast<std::size_t>(offset));
                return true;
            }
        }
        bool TooLong(std::uint64_t, std::uint64_t) { return true; }
    };
    KissFrameCutter cutter;
    Sink sink{onFrame};
    cutter.Feed(content, sink);
}

// The frame bodies of a recording as a list; convenient where speed does not matter.
// Bodies over the cutter's limit are left out.
std::vector<Bytes> SplitKissFrames(ByteView content);

} // namespace velkor
