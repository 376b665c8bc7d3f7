#include "intake/FrameDispatcher.h"

#include "decode/Kind0Beacon.h"
#include "decode/Kind1Beacon.h"
#include "intake/FrameStream.h"
#include "intake/RecordingFile.h"
#include "model/DateTimeText.h"

#include <algorithm>

namespace velkor {
namespace {

constexpr std::size_t kKindIndex = 5; // payload byte 4, which tells the two beacon kinds apart
constexpr std::size_t kRxTimeLength = 19;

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
        ReadRxTime(body);
        return FrameOutcome::Timestamp;
    }
    listingSink_->AddLine(body);

    // Only beacons are copied into the frame buffer that the decoders read.
    const std::uint8_t kind = body.size() > kKindIndex ? body[kKindIndex] : 0xFF;
    const bool kind0 = frameCount_ == kKind0PayloadLength && kind == 0;
    if (kind0 || (frameCount_ == kKind1PayloadLength && kind == 1)) {
        frame_.Store(body);
        return DecodeStoredBeacon(kind0);
    }
    return FrameOutcome::Listed;
}

FrameOutcome FrameDispatcher::StoreRollingOldest() {
    const bool kind0 = frame_.Cell(static_cast<int>(kKindIndex) + 1) == 0;
    RecordTable& table = kind0 ? store_.Kind0Records : store_.Kind1Records;
    if (table.IsFull())
        table.RollOldest();
    return DecodeStoredBeacon(kind0);
}

FrameOutcome FrameDispatcher::DecodeStoredBeacon(bool kind0) {
    if (kind0)
        return DecodeKind0Beacon(frame_, currentRxTime_, store_.Kind0Records) ? FrameOutcome::Kind0Stored
                                                                              : FrameOutcome::TableFull;
    return DecodeKind1Beacon(frame_, currentRxTime_, store_.Kind1Records) ? FrameOutcome::Kind1Stored
                                                                          : FrameOutcome::TableFull;
}

void FrameDispatcher::ReadRxTime(ByteView body) {
    const ByteView payload = body.subspan(1);
    // Some receivers write the time as 8 bytes: Unix milliseconds, big-endian. Two zero
    // bytes in front tell it from text, which never starts with NUL.
    if (payload.size() == 8 && payload[0] == 0 && payload[1] == 0) {
        std::uint64_t milliseconds = 0;
        for (const std::uint8_t byte : payload)
            milliseconds = milliseconds << 8 | byte;
        currentRxTime_ = UtcDateTimeText(static_cast<std::int64_t>(milliseconds / 1000));
        return;
    }
    const std::size_t length = std::min(payload.size(), kRxTimeLength);
    currentRxTime_.assign(reinterpret_cast<const char*>(payload.data()), length);
}

} // namespace velkor
