#pragma once

#include "model/Bytes.h"

namespace velkor {

// Where the dispatcher sends the debug listing: one line for every frame that is not a
// timestamp frame, given as the frame's body (1 to 513 bytes). The line's text is
// FormatListingLine's; a sink keeps the bytes, writes the text on, or both.
class ListingSink {
public:
    virtual ~ListingSink() = default;
    virtual void AddLine(ByteView body) = 0;
};

} // namespace velkor
