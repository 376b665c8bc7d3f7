#include "intake/FrameDispatcher.h"

#include "decode/Kind0Beacon.h"
#include "decode/Kind1Beacon.h"
#include "intake/FrameStream.h"
#include "intake/RecordingFile.h"
#include "model/ReceptionTime.h"

#include <algorithm>

namespace velkor {
namespace {

constexpr std::size_t kKindIndex = 5; // payload byte 4, which tells the two beacon kinds apart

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
    if (options.dashIsStandardInput && path == "-") {
        file.OpenStandardInput();
    } else if (std::string error = file.Open(path, options.regularFilesOnly); !error.empty()) {
        return Unreadable(path, error);
    }
    file.Prepare(readBuffer_);
    ReserveListing(file.Size());

    FrameStream stream(*this, path);
    for (;;) {
        std::string error;
        const ByteView block = file.ReadBlock(readBuffer_, error);
        if (!error.empty()) {
            LoadResult failed = Unreadable(path, error);
            failed.bytes = stream.Result().bytes;
            return failed;
        }
        if (block.empty() || !stream.Feed(block))
            break;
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
    frameCount_ = static_cast<int>(body.size()) - 1;
    if (body[0] == kTimestampCommand) {
        currentRxTime_ = ReceptionTimeText(body);
        return FrameOutcome::Timestamp;
    }
    listingSink_->AddLine(body);

    // Only beacons are copied into the frame buffer that the decoders read.
    const std::uint8_t kind = body.size() > kKindIndex ? body[kKindIndex] : 0xFF;
    if (frameCount_ == kKind0PayloadLength && kind == 0) {
        frame_.Store(body);
        return DecodeKind0Beacon(frame_, currentRxTime_, store_.Kind0Records) ? FrameOutcome::Kind0Stored
                                                                              : FrameOutcome::TableFull;
    }
    if (frameCount_ == kKind1PayloadLength && kind == 1) {
        frame_.Store(body);
        return DecodeKind1Beacon(frame_, currentRxTime_, store_.Kind1Records) ? FrameOutcome::Kind1Stored
                                                                              : FrameOutcome::TableFull;
    }
    return FrameOutcome::Listed;
}

} // namespace velkor
