#pragma once

#include "intake/FrameDispatcher.h"
#include "intake/KissFrameCutter.h"
#include "intake/LoadResult.h"

#include <string>

namespace velkor {

// One stream of bytes on its way into a dispatcher: a recording, standard input or a
// connection. Cuts what is fed into frames with the streaming cutter, dispatches them, and
// keeps the stream's result with the place of everything that went wrong.
class FrameStream {
public:
    FrameStream(FrameDispatcher& dispatcher, std::string name);

    // Dispatches the frames that chunk completes. False once a table is full: the stream
    // ends there and further bytes are ignored.
    bool Feed(ByteView chunk);
    // Forgets a frame that the stream left unfinished, counting it as cut short: a
    // connection that broke must not join its half frame to the next one's bytes.
    void DropPartial();

    const LoadResult& Result() const { return result_; }
    LoadResult& Result() { return result_; }

    // The cutter's sink.
    bool Frame(ByteView body, std::uint64_t offset);
    bool TooLong(std::uint64_t offset, std::uint64_t length);

private:
    void AddIssue(LoadIssue::Kind kind, std::uint64_t offset, std::string message);

    FrameDispatcher& dispatcher_;
    KissFrameCutter cutter_;
    LoadResult result_;
};

} // namespace velkor
