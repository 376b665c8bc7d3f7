#pragma once

#include "intake/FrameBuffer.h"
#include "intake/LoadResult.h"
#include "model/TelemetryStore.h"

#include <string>

namespace velkor {

// What DispatchFrame did with one frame.
enum class FrameOutcome {
    Timestamp,   // set the reception time; not listed
    Listed,      // listed only
    Kind0Stored, // listed and stored as a kind-0 record
    Kind1Stored, // listed and stored as a kind-1 record
    TooLong,     // over 513 bytes: neither listed nor decoded
    TableFull,   // listed, but its table was full: not stored
    Empty,       // no bytes at all: nothing to do
};

// A byte as two upper-case hexadecimal digits: 0x0A gives "0A".
std::string HexByte(std::uint8_t byte);

// Cuts recordings into frames and hands each to its consumer: timestamp frames set the
// reception time, every other frame gets a line in the debug listing, and beacons go to
// their decoder. Owns the current frame, the reception time and the listing for the run.
class FrameDispatcher {
public:
    static constexpr std::uint8_t kTimestampCommand = 9;

    explicit FrameDispatcher(TelemetryStore& store)
        : store_(store) {}

    // Reads the whole file and dispatches its frames. A file that cannot be read is
    // reported and nothing of it is dispatched; over-long frames are skipped and counted;
    // a full table stops the load at that beacon.
    LoadResult LoadRecording(const std::string& path);
    // The same for content already in memory; path only names it in the result.
    LoadResult LoadContent(ByteView content, const std::string& path);

    FrameOutcome DispatchFrame(ByteView body);

    const FrameBuffer& Frame() const { return frame_; }
    int FrameCount() const { return frame_.FrameCount(); }
    // The last timestamp frame's time, at most 19 characters; one byte per character
    // (Latin-1). Empty at start; never reset.
    const std::string& CurrentRxTime() const { return currentRxTime_; }
    // One line per non-timestamp frame, each ending in CR LF. Only ever grows.
    const std::string& DebugListing() const { return debugListing_; }

private:
    void ReadRxTime();
    void AppendListingLine(ByteView body);

    TelemetryStore& store_;
    FrameBuffer frame_;
    std::string currentRxTime_;
    std::string debugListing_;
};

} // namespace velkor
