#pragma once

#include "intake/LoadResult.h"

#include <string>
#include <string_view>

namespace velkor {

// Whether a loaded file was a KISS recording at all. A picture or an archive opened by
// mistake cuts into frames like anything else does, so its load alone tells only of
// over-long frames and no beacons: the verdict says what the file is instead.
//
// A file is judged only when it gave no beacon (and was read to its end). Then a file that
// starts with a known signature is of that kind, and one whose bytes lie mostly in frames
// too long or in no frame at all does not look like a recording. A recording without
// beacons (a quiet pass, other stations only) keeps its bytes in frames and passes.
struct RecordingVerdict {
    enum class Kind {
        Recording, // a recording, or not judged: nothing to tell
        Empty,     // no bytes at all
        OtherKind, // a file of a known other kind
        NotARecording,
    };
    Kind kind = Kind::Recording;
    std::string fileKind; // "a PNG picture", for OtherKind
    // For the user, naming the file as name: "photo.kss is a PNG picture, not a KISS
    // recording"; empty for a recording.
    std::string message;

    static RecordingVerdict Judge(const LoadResult& result, std::string_view name);
    // "120 KB": bytes, kilobytes or megabytes of 1024.
    static std::string SizeText(std::uint64_t bytes);
};

} // namespace velkor
