#pragma once

#include "archive/ArchiveSource.h"
#include "archive/ArchivedBeacon.h"
#include "archive/BeaconTime.h"
#include "archive/ReceptionTimeReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velkor {

// The cutter's sink for an import: applies the load's rules to every frame (command byte 9
// sets the reception time; beacon-shaped bodies of either kind are decoded by the load's
// layouts), gathers the beacons into batches and hands each full batch on. Every other frame
// is only counted. Frames before resumeAt were stored by an earlier import: their timestamps
// are still read, everything else is passed over.
class ArchiveFrameSink {
public:
    // Takes a batch and how far the source got with it; false stops the import.
    using BatchHandler = std::function<bool(std::span<const ArchivedBeacon>, const SourceProgress&)>;

    // now tells the moment a beacon is stored, against which its reception time is checked.
    ArchiveFrameSink(std::uint64_t resumeAt, std::size_t batchSize, BatchHandler handler,
                     UtcClock now = SystemUtcNow);

    bool Frame(ByteView body, std::uint64_t offset);
    bool TooLong(std::uint64_t offset, std::uint64_t length);

    // Hands on what is gathered, marking the source complete up to endOffset when it is.
    bool Flush(std::uint64_t doneOffset, bool complete);

    // Beacons gathered and not handed on yet.
    std::size_t Pending() const { return used_; }
    std::size_t Timestamps() const { return timestamps_; }
    std::size_t OtherFrames() const { return otherFramesTotal_; }
    // Beacons whose reception time was there but not usable (see UsableReceptionTime).
    std::size_t TimesOutOfRange() const { return timesOutOfRange_; }

private:
    void AddBeacon(RecordKind kind, ByteView body, std::uint64_t offset);
    void CountOther();

    std::uint64_t resumeAt_;
    std::size_t batchSize_;
    BatchHandler handler_;
    UtcClock now_;
    ReceptionTimeReader rxTime_;
    std::vector<ArchivedBeacon> batch_; // slots reused from batch to batch
    std::size_t used_ = 0;
    std::size_t timestamps_ = 0;
    std::uint64_t otherFrames_ = 0; // since the last batch
    std::size_t otherFramesTotal_ = 0;
    std::size_t timesOutOfRange_ = 0;
};

} // namespace velkor
