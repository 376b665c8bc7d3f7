#pragma once

#include "model/Bytes.h"

#include <cstdint>

namespace velkor {

// Where a LiveSource hands on what it receives.
class LiveFrameSink {
public:
    virtual ~LiveFrameSink() = default;

    // One frame body, in the order it must be recorded and dispatched; valid during the call
    // only. arrivalMs is when it arrived (Clock); a frame right after the server's own
    // timestamp frame gets that frame's arrival, so that a day's recording never parts the two.
    virtual void Frame(ByteView body, std::int64_t arrivalMs) = 0;
    // Everything that one read brought has been handed on: the moment to tell a window.
    virtual void ReadDone() {}
};

} // namespace velkor
