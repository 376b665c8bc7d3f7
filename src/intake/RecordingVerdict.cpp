/*
 * Decides, for a file that gave no beacon, whether it is empty, of a known other kind judged by
 * its head, or mostly bytes outside dispatched frames, and phrases the message for the user.
 */
#include "intake/RecordingVerdict.h"

#include "intake/FileKind.h"

#include <algorithm>
#include <cstdio>

namespace velkor {
namespace {

std::string CountOf(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The share of the file outside frames, in whole percent, never rounded up to 100 while
// some of it is in frames.
std::uint64_t OutsidePercent(const LoadResult& result) {
    const std::uint64_t inFrames = std::min(result.frameBytes, result.bytes);
    // Judge calls this only once bytes is known to be nonzero. Integer division truncates: 999 of
    // 1000 bytes outside gives 99, not 100.
    return (result.bytes - inFrames) * 100 / result.bytes;
}

} // namespace

std::string RecordingVerdict::SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kKilo = 1024;
    if (bytes < kKilo)
        return CountOf(static_cast<std::size_t>(bytes), "byte");
    // Rounds to the nearest kilobyte: 1535 bytes gives 1 KB, 1536 gives 2 KB.
    if (bytes < kKilo * kKilo)
        return std::to_string((bytes + kKilo / 2) / kKilo) + " KB";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB",
                  static_cast<double>(bytes) / static_cast<double>(kKilo * kKilo));
    return text;
}

RecordingVerdict RecordingVerdict::Judge(const LoadResult& result, std::string_view name) {
    RecordingVerdict verdict;
    // A stored record or an incomplete read leaves the verdict at Recording with no message.
    if (result.unreadable || result.cancelled || result.kind0 > 0 || result.kind1 > 0)
        return verdict;
    const std::string file(name);
    if (result.bytes == 0) {
        verdict.kind = Kind::Empty;
        verdict.message = file + " is empty: no frames, no beacons";
        return verdict;
    }
    if (const std::string_view kind = FileKind::Of(result.head); !kind.empty()) {
        verdict.kind = Kind::OtherKind;
        verdict.fileKind = kind;
        verdict.message = file + " is " + verdict.fileKind + ", not a KISS recording";
        return verdict;
    }
    const std::uint64_t inFrames = std::min(result.frameBytes, result.bytes);
    // Passes when at most half the bytes lie outside frames: 1000 bytes with 500 in frames passes,
    // with 499 it does not.
    if (result.bytes - inFrames <= inFrames)
        return verdict;
    verdict.kind = Kind::NotARecording;
    verdict.message = file + " does not look like a KISS recording: no beacon, ";
    if (result.tooLong > 0)
        verdict.message += CountOf(result.tooLong, "frame") + " longer than 513 bytes, ";
    verdict.message +=
        std::to_string(OutsidePercent(result)) + "% of its " + SizeText(result.bytes) + " outside frames";
    return verdict;
}

} // namespace velkor
