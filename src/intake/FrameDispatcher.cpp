#include "intake/FrameDispatcher.h"

#include "decode/Kind0Beacon.h"
#include "decode/Kind1Beacon.h"
#include "model/DateTimeText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velkor {
namespace {

constexpr int kKindCell = 6; // payload byte 4, which tells the two beacon kinds apart
constexpr std::size_t kRxTimeLength = 19;

// "XX " for every byte value: the listing's hot loop copies three characters per byte.
constexpr std::array<std::array<char, 4>, 256> MakeHexGroups() {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> groups{};
    for (std::size_t b = 0; b < 256; ++b)
        groups[b] = {digits[b >> 4], digits[b & 15], ' ', '\0'};
    return groups;
}
constexpr auto kHexGroups = MakeHexGroups();

// The listing of a large recording is written once into tens of megabytes of fresh memory.
// In 4 KB pages that is a page fault every 1400 bytes of recording, which costs more than
// all the rest of the load; on Linux the listing's buffer asks for huge pages instead. Only
// a hint: where it is not granted, nothing changes but the speed.
void AdviseHugePages(char* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (size < 4 * kHugePage)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (address + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (address + size) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

struct ReadOutcome {
    Bytes content;
    std::string error; // empty when the whole file was read
};

ReadOutcome ReadWholeFile(const std::string& path) {
    ReadOutcome outcome;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        outcome.error = std::strerror(errno);
        return outcome;
    }
    std::array<std::uint8_t, 1 << 16> chunk{};
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        outcome.content.insert(outcome.content.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));
        if (got < chunk.size()) {
            if (std::ferror(file.get()))
                outcome.error = std::strerror(errno ? errno : EIO);
            break;
        }
    }
    return outcome;
}

} // namespace

std::string HexByte(std::uint8_t byte) {
    return std::string(kHexGroups[byte].data(), 2);
}

LoadResult FrameDispatcher::LoadRecording(const std::string& path) {
    ReadOutcome read = ReadWholeFile(path);
    if (!read.error.empty()) {
        LoadResult result;
        result.path = path;
        result.unreadable = true;
        result.issues.push_back(
            {LoadIssue::Kind::Unreadable, path, 0, path + ": cannot be read (" + read.error + "); skipped"});
        return result;
    }
    return LoadContent(read.content, path);
}

LoadResult FrameDispatcher::LoadContent(ByteView content, const std::string& path) {
    LoadResult result;
    result.path = path;
    result.bytes = content.size();

    // The listing grows by about three characters per byte; growing it once avoids
    // copying a long listing over and over.
    const std::size_t needed = debugListing_.size() + content.size() * 3 + 64;
    if (debugListing_.capacity() < needed) {
        debugListing_.reserve(std::max(needed, debugListing_.capacity() + debugListing_.capacity() / 2));
        AdviseHugePages(debugListing_.data() + debugListing_.size(),
                        debugListing_.capacity() - debugListing_.size());
    }

    const auto addIssue = [&](LoadIssue::Kind kind, std::size_t offset, std::string message) {
        if (result.issues.size() < LoadResult::kMaxIssues)
            result.issues.push_back({kind, path, offset, std::move(message)});
    };

    // A full table ends the load: the rest of the file is not even cut into frames.
    ForEachKissFrame(content, [&](ByteView body, std::size_t offset) {
        ++result.frames;
        switch (DispatchFrame(body)) {
        case FrameOutcome::Timestamp:
            ++result.timestamps;
            break;
        case FrameOutcome::Kind0Stored:
            ++result.kind0;
            break;
        case FrameOutcome::Kind1Stored:
            ++result.kind1;
            break;
        case FrameOutcome::TooLong:
            ++result.tooLong;
            addIssue(LoadIssue::Kind::FrameTooLong, offset,
                     path + ": frame at byte " + std::to_string(offset) + " is " +
                         std::to_string(body.size()) + " bytes long, over 513; skipped");
            break;
        case FrameOutcome::TableFull: {
            const char* table = frame_.Cell(kKindCell) == 0 ? "kind-0" : "kind-1";
            result.tableFull = true;
            addIssue(LoadIssue::Kind::TableFull, offset,
                     path + ": the " + std::string(table) +
                         " table is full (1000 records); loading stopped at byte " + std::to_string(offset));
            break;
        }
        case FrameOutcome::Listed:
        case FrameOutcome::Empty:
            break;
        }
        return !result.tableFull;
    });
    return result;
}

FrameOutcome FrameDispatcher::DispatchFrame(ByteView body) {
    if (body.empty())
        return FrameOutcome::Empty;
    if (!frame_.Store(body))
        return FrameOutcome::TooLong;
    if (frame_.Cell(1) == kTimestampCommand) {
        ReadRxTime();
        return FrameOutcome::Timestamp;
    }
    AppendListingLine(body);

    const int count = frame_.FrameCount();
    const std::uint8_t kind = frame_.Cell(kKindCell);
    if (count == kKind0PayloadLength && kind == 0)
        return DecodeKind0Beacon(frame_, currentRxTime_, store_.Kind0Records) ? FrameOutcome::Kind0Stored
                                                                              : FrameOutcome::TableFull;
    if (count == kKind1PayloadLength && kind == 1)
        return DecodeKind1Beacon(frame_, currentRxTime_, store_.Kind1Records) ? FrameOutcome::Kind1Stored
                                                                              : FrameOutcome::TableFull;
    return FrameOutcome::Listed;
}

void FrameDispatcher::ReadRxTime() {
    const ByteView payload = frame_.Body().subspan(1);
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

void FrameDispatcher::AppendListingLine(ByteView body) {
    // count, " | ", three characters per byte, CR LF
    std::array<char, 8 + 3 * FrameBuffer::kMaxBodyLength> line;
    const int count = frame_.FrameCount();
    line[0] = static_cast<char>('0' + count / 100 % 10);
    line[1] = static_cast<char>('0' + count / 10 % 10);
    line[2] = static_cast<char>('0' + count % 10);
    line[3] = ' ';
    line[4] = '|';
    line[5] = ' ';
    char* out = line.data() + 6;
    for (const std::uint8_t byte : body) {
        std::memcpy(out, kHexGroups[byte].data(), 4); // the fourth character is overwritten next
        out += 3;
    }
    out[0] = '\r';
    out[1] = '\n';
    debugListing_.append(line.data(), static_cast<std::size_t>(out + 2 - line.data()));
}

} // namespace velkor
