/*
 * Feeds a stream's bytes through a KissFrameCutter that calls this object back as its sink. Feed
 * counts the bytes and keeps the first ones as the head. Frame dispatches each body and tallies
 * what the dispatcher made of it, and TooLong counts an over-long frame. A full table sets
 * tableFull, which makes Frame stop the cutter and makes every later Feed return false at once.
 * Issues stop being added at kMaxIssues, while the counters keep the full totals.
 */
#include "intake/FrameStream.h"

#include "decode/BeaconShape.h"

#include <algorithm>
#include <utility>

namespace velkor {

FrameStream::FrameStream(FrameDispatcher& dispatcher, std::string name)
    : dispatcher_(dispatcher) {
    result_.path = std::move(name);
}

bool FrameStream::Feed(ByteView chunk) {
    if (result_.tableFull)
        return false;
    result_.bytes += chunk.size();
    if (result_.head.size() < LoadResult::kHeadLength) {
        // Copies only the part of this chunk still missing from the head: with 500 bytes kept and
        // a 100-byte chunk, 12 more are taken.
        const std::size_t wanted = std::min(LoadResult::kHeadLength - result_.head.size(), chunk.size());
        result_.head.append(reinterpret_cast<const char*>(chunk.data()), wanted);
    }
    return cutter_.Feed(chunk, *this);
}

void FrameStream::DropPartial() {
    if (cutter_.DropPartial())
        ++result_.cutShort;
}

bool FrameStream::Frame(ByteView body, std::uint64_t offset) {
    ++result_.frames;
    // The +1 counts the frame's closing FEND, as frameBytes is defined.
    result_.frameBytes += body.size() + 1;
    switch (dispatcher_.DispatchFrame(body)) {
    case FrameOutcome::Timestamp:
        ++result_.timestamps;
        break;
    case FrameOutcome::Kind0Stored:
        ++result_.kind0;
        break;
    case FrameOutcome::Kind1Stored:
        ++result_.kind1;
        break;
    case FrameOutcome::TableFull: {
        const char* table = BeaconKindOf(body) == RecordKind::Kind0 ? "kind-0" : "kind-1";
        result_.tableFull = true;
        AddIssue(LoadIssue::Kind::TableFull, offset,
                 result_.path + ": the " + std::string(table) +
                     " table is full (1000 records); loading stopped at byte " + std::to_string(offset));
        return false;
    }
    case FrameOutcome::TooLong: // the cutter keeps those from here
    case FrameOutcome::Listed:
    case FrameOutcome::Empty:
        break;
    }
    return true;
}

bool FrameStream::TooLong(std::uint64_t offset, std::uint64_t length) {
    ++result_.frames;
    ++result_.tooLong;
    AddIssue(LoadIssue::Kind::FrameTooLong, offset,
             result_.path + ": frame at byte " + std::to_string(offset) + " is " + std::to_string(length) +
                 " bytes long, over 513; skipped");
    return true;
}

void FrameStream::AddIssue(LoadIssue::Kind kind, std::uint64_t offset, std::string message) {
    if (result_.issues.size() < LoadResult::kMaxIssues)
        result_.issues.push_back({kind, result_.path, offset, std::move(message)});
}

} // namespace velkor
