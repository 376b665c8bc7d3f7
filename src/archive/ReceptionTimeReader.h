#pragma once

#include "intake/FrameDispatcher.h"
#include "model/Bytes.h"
#include "model/TelemetryStore.h"

#include <memory>
#include <string>

namespace velkor {

// The reception time that timestamp frames set, read exactly as a load reads it (the text
// form's first 19 characters, or the 8-byte big-endian milliseconds form). The dispatcher's
// own reading is lent here, through its public frame entry, so that there is one reading of
// both forms; only timestamp frames ever reach it, so its tables and listing stay empty.
class ReceptionTimeReader {
public:
    ReceptionTimeReader()
        : store_(std::make_unique<TelemetryStore>())
        , dispatcher_(std::make_unique<FrameDispatcher>(*store_)) {}

    static bool IsTimestamp(ByteView body) {
        return !body.empty() && body[0] == FrameDispatcher::kTimestampCommand;
    }
    // body must be a timestamp frame.
    void Read(ByteView body) { dispatcher_->DispatchFrame(body); }
    // Empty before the first timestamp frame.
    const std::string& Current() const { return dispatcher_->CurrentRxTime(); }

private:
    std::unique_ptr<TelemetryStore> store_;
    std::unique_ptr<FrameDispatcher> dispatcher_;
};

} // namespace velkor
