/*
 * Takes frames from the cutter in stream order, fills the reused batch slots and counts the rest.
 * Frame hands on a batch only when it is full, so beacons still pending at the end of the stream
 * go out only through an explicit Flush.
 */
#include "archive/ArchiveFrameSink.h"

#include "archive/BeaconKey.h"
#include "decode/BeaconShape.h"

#include <utility>

namespace velkor {

ArchiveFrameSink::ArchiveFrameSink(std::uint64_t resumeAt, std::size_t batchSize, BatchHandler handler,
                                   UtcClock now)
    : resumeAt_(resumeAt)
    , batchSize_(batchSize > 0 ? batchSize : 1)
    , handler_(std::move(handler))
    , now_(now ? std::move(now) : UtcClock(SystemUtcNow)) {
    // The slots are made once; AddBeacon writes batch_[used_] without growing the vector and
    // relies on a flush at every full batch.
    batch_.resize(batchSize_);
}

bool ArchiveFrameSink::Frame(ByteView body, std::uint64_t offset) {
    // Timestamps are read before resumeAt too, so that the first beacons after the resume point
    // get the reception time in force at that point.
    if (ReceptionTimeReader::IsTimestamp(body)) {
        rxTime_.Read(body);
        if (offset >= resumeAt_)
            ++timestamps_;
        return true;
    }
    if (offset < resumeAt_)
        return true;
    // A full batch reports offset + 1 as done, which is past this frame, so a resume from there
    // skips it because its offset is then below resumeAt.
    if (const auto kind = BeaconKindOf(body)) {
        AddBeacon(*kind, body, offset);
        // Only a full batch is handed on here; the frames after it belong to the next one.
        if (used_ == batchSize_)
            return Flush(offset + 1, false);
    } else {
        CountOther();
    }
    return true;
}

// An over-long frame is never a beacon and is only counted.
bool ArchiveFrameSink::TooLong(std::uint64_t offset, std::uint64_t) {
    if (offset >= resumeAt_)
        CountOther();
    return true;
}

void ArchiveFrameSink::CountOther() {
    ++otherFrames_;
    ++otherFramesTotal_;
}

void ArchiveFrameSink::AddBeacon(RecordKind kind, ByteView body, std::uint64_t offset) {
    ArchivedBeacon& beacon = batch_[used_++];
    beacon.kind = kind;
    beacon.body.assign(body.begin(), body.end());
    beacon.key = BeaconKey(body);
    beacon.offset = offset;
    DecodeBeaconBody(kind, body, rxTime_.Current(), beacon.record);
    beacon.time = ReceptionBeaconTime(beacon.record.RxTime, beacon.record.ObcTime, now_());
    // An empty reception time is not counted; only one that is present but was not the one chosen
    // as the source counts.
    if (!beacon.record.RxTime.empty() && beacon.time.source != BeaconTimeSource::Reception)
        ++timesOutOfRange_;
}

bool ArchiveFrameSink::Flush(std::uint64_t doneOffset, bool complete) {
    const SourceProgress progress{doneOffset, otherFrames_, complete};
    const bool going = handler_(std::span<const ArchivedBeacon>(batch_.data(), used_), progress);
    // The per-batch counters are cleared whatever the handler answers, while otherFramesTotal_
    // keeps running.
    used_ = 0;
    otherFrames_ = 0;
    return going;
}

} // namespace velkor
