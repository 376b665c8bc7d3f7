#pragma once

#include "model/ReceptionTime.h"

#include <string>

namespace velkor {

// The reception time that the timestamp frames of a recording set, read as a load reads it.
class ReceptionTimeReader {
public:
    static bool IsTimestamp(ByteView body) { return !body.empty() && body[0] == kTimestampCommand; }
    // body must be a timestamp frame.
    void Read(ByteView body) { current_ = ReceptionTimeText(body); }
    // Empty before the first timestamp frame.
    const std::string& Current() const { return current_; }

private:
    std::string current_;
};

} // namespace velkor
