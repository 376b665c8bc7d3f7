#pragma once

#include "intake/CompactListing.h"
#include "intake/LoadResult.h"
#include "model/FrameBuffer.h"
#include "model/ListingLine.h"
#include "model/ReceptionTime.h"
#include "model/TelemetryStore.h"

#include <cstdint>
#include <functional>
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

// How LoadRecording reads a file.
struct LoadOptions {
    // Refuse anything but a regular file without opening it for reading (the window: a FIFO
    // or device must never block or flood it).
    bool regularFilesOnly = false;
    // The name "-" reads standard input (the command-line decoder).
    bool dashIsStandardInput = false;
    // Called after every block read with the bytes read so far and the file's size (0 for a
    // stream); returning false ends the load there, keeping what was decoded.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
};

// Hands each frame to its consumer: timestamp frames set the reception time, every other
// frame gets a line in the debug listing, and beacons go to their decoder. Owns the current
// frame, the reception time and the listing for the run. Bytes reach it through the one
// streaming cutter, whether they come from a file, standard input or a connection.
class FrameDispatcher {
public:
    static constexpr std::uint8_t kTimestampCommand = velkor::kTimestampCommand;

    explicit FrameDispatcher(TelemetryStore& store)
        : store_(store) {}
    FrameDispatcher(const FrameDispatcher&) = delete;
    FrameDispatcher& operator=(const FrameDispatcher&) = delete;

    // Reads the file block by block and dispatches its frames. A file that cannot be read is
    // reported and nothing of it is dispatched; over-long frames are skipped and counted; a
    // full table stops the load at that beacon.
    LoadResult LoadRecording(const std::string& path, const LoadOptions& options = {});
    // The same for content already in memory; path only names it in the result.
    LoadResult LoadContent(ByteView content, const std::string& path);

    FrameOutcome DispatchFrame(ByteView body);
    // Live reception keeps the newest records: after DispatchFrame returned TableFull, the
    // oldest record of that table leaves and the beacon it refused, still in Frame(), is
    // stored as the newest. Returns Kind0Stored or Kind1Stored.
    FrameOutcome StoreRollingOldest();

    // Where listing lines go; nullptr (the default) keeps them in Listing().
    void SetListingSink(ListingSink* sink) { listingSink_ = sink != nullptr ? sink : &listing_; }
    // Makes room in Listing() for a load of this many bytes.
    void ReserveListing(std::uint64_t bytes) {
        if (listingSink_ == &listing_)
            listing_.Reserve(bytes);
    }

    // The last dispatched frame's body length minus one.
    int FrameCount() const { return frameCount_; }
    // The last beacon dispatched, as its decoder read it.
    const FrameBuffer& Frame() const { return frame_; }
    // The last timestamp frame's time, at most 19 characters; one byte per character
    // (Latin-1). Empty at start; never reset.
    const std::string& CurrentRxTime() const { return currentRxTime_; }
    // The listing kept here: one line per non-timestamp frame. Grows until cleared.
    const CompactListing& Listing() const { return listing_; }
    // Empties Listing(): live reception starts with an empty listing, as with empty tables.
    void ClearListing() { listing_.Clear(); }
    // Its text, CR LF after every line.
    std::string DebugListing() const { return listing_.Text(); }

private:
    FrameOutcome DecodeStoredBeacon(RecordKind kind);

    TelemetryStore& store_;
    FrameBuffer frame_;
    int frameCount_ = 0;
    std::string currentRxTime_;
    CompactListing listing_;
    ListingSink* listingSink_ = &listing_;
    Bytes readBuffer_; // reused for every file's blocks
};

} // namespace velkor
