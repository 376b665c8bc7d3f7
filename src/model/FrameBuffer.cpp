/*
 * Copies an accepted body into the cells from 1 on and keeps its length minus one as the frame
 * count.
 */
#include "model/FrameBuffer.h"

#include <cstring>

namespace velkor {

bool FrameBuffer::Store(ByteView body) {
    if (body.empty() || body.size() > static_cast<std::size_t>(kMaxBodyLength))
        return false;
    std::memcpy(cells_.data() + 1, body.data(), body.size());
    frameCount_ = static_cast<int>(body.size()) - 1;
    return true;
}

} // namespace velkor
