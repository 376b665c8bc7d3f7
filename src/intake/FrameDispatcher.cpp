/*
 * Turns a recording, or content already in memory, into frames through a FrameStream built on the
 * dispatcher itself. DispatchFrame then sorts each frame into a timestamp, a listing line or a
 * beacon for the kind-0 or kind-1 decoder. The reception time, the current beacon and the listing
 * stay in the dispatcher between frames and between loads, so a timestamp frame applies to the
 * beacons after it.
 */
#include "intake/FrameDispatcher.h"

#include "decode/BeaconShape.h"
#include "decode/Kind0Beacon.h"
#include "decode/Kind1Beacon.h"
#include "intake/FrameStream.h"
#include "intake/RecordingFile.h"
#include "model/ReceptionTime.h"

#include <algorithm>

namespace velkor {
namespace {

// A result for a file that could not be read: marked unreadable, with one issue naming the path
// and the reason.
LoadResult Unreadable(const std::string& path, const std::string& reason) {
    LoadResult result;
    result.path = path;
    result.unreadable = true;
    result.issues.push_back(
        {LoadIssue::Kind::Unreadable, path, 0, path + ": cannot be read (" + reason + "); skipped"});
    return result;
}

} // namespace

LoadResult FrameDispatcher::LoadRecording(const std::string& path, const LoadOptions& options) {
    RecordingFile file;
    // Any other name, and "-" when dashIsStandardInput is off, is opened as a file. An open error
    // returns before anything is dispatched.
    if (options.dashIsStandardInput && path == "-") {
        file.OpenStandardInput();
    } else if (std::string error = file.Open(path, options.regularFilesOnly); !error.empty()) {
        return Unreadable(path, error);
    }
    file.Prepare(readBuffer_);
    // Room in the listing for the whole file's size, when the listing is kept here.
    ReserveListing(file.Size());

    FrameStream stream(*this, path);
    for (;;) {
        std::string error;
        const ByteView block = file.ReadBlock(readBuffer_, error);
        if (!error.empty()) {
            // A read error part-way through reports the file unreadable but keeps the byte count
            // reached. Frames already dispatched stay in the store and the listing.
            LoadResult failed = Unreadable(path, error);
            failed.bytes = stream.Result().bytes;
            return failed;
        }
        // An empty block ends the file; Feed returning false ends the load early.
        if (block.empty() || !stream.Feed(block))
            break;
        // A progress callback that returns false marks the result cancelled and keeps what was
        // decoded.
        if (options.progress && !options.progress(stream.Result().bytes, file.Size())) {
            stream.Result().cancelled = true;
            break;
        }
    }
    return std::move(stream.Result());
}

LoadResult FrameDispatcher::LoadContent(ByteView content, const std::string& path) {
    ReserveListing(content.size());
    FrameStream stream(*this, path);
    stream.Feed(content);
    return std::move(stream.Result());
}

FrameOutcome FrameDispatcher::DispatchFrame(ByteView body) {
    if (body.empty())
        return FrameOutcome::Empty;
    if (body.size() > static_cast<std::size_t>(FrameBuffer::kMaxBodyLength))
        return FrameOutcome::TooLong;
    // Set before the timestamp test, so timestamp frames update FrameCount too; empty and
    // over-long frames leave it unchanged.
    frameCount_ = static_cast<int>(body.size()) - 1;
    if (body[0] == kTimestampCommand) {
        currentRxTime_ = ReceptionTimeText(body);
        return FrameOutcome::Timestamp;
    }
    listingSink_->AddLine(body);

    // Only beacons are copied into the frame buffer that the decoders read.
    const std::optional<RecordKind> kind = BeaconKindOf(body);
    if (!kind)
        return FrameOutcome::Listed;
    frame_.Store(body);
    return DecodeStoredBeacon(*kind);
}

FrameOutcome FrameDispatcher::StoreRollingOldest() {
    // The frame still holds the refused beacon; a body that is no beacon is treated as kind 0.
    const RecordKind kind = BeaconKindOf(frame_.Body()).value_or(RecordKind::Kind0);
    RecordTable& table = store_.Table(kind);
    // The oldest record leaves only when the table is full, so the decode below finds room.
    if (table.IsFull())
        table.RollOldest();
    return DecodeStoredBeacon(kind);
}

FrameOutcome FrameDispatcher::DecodeStoredBeacon(RecordKind kind) {
    // A decoder returning false means its table refused the record.
    if (kind == RecordKind::Kind0)
        return DecodeKind0Beacon(frame_, currentRxTime_, store_.Kind0Records) ? FrameOutcome::Kind0Stored
                                                                              : FrameOutcome::TableFull;
    return DecodeKind1Beacon(frame_, currentRxTime_, store_.Kind1Records) ? FrameOutcome::Kind1Stored
                                                                          : FrameOutcome::TableFull;
}

} // namespace velkor
