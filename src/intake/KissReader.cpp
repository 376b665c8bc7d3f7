/*
 * Copies each yielded body into an owned buffer, since its view ends with the callback.
 */
#include "intake/KissReader.h"

namespace velkor {

std::vector<Bytes> SplitKissFrames(ByteView content) {
    std::vector<Bytes> bodies;
    ForEachKissFrame(content,
                     [&](ByteView body, std::size_t) { bodies.emplace_back(body.begin(), body.end()); });
    return bodies;
}

} // namespace velkor
