#pragma once

#include <cstdint>
#include <string>

namespace velkor {

// A recording (or later a live connection) that beacons are imported from. Recordings are
// known by their content: the same bytes under another name are the same recording.
struct SourceIdentity {
    std::string name;         // the recording's absolute path when first imported
    std::uint64_t size = 0;   // in bytes
    std::uint64_t digest = 0; // ContentDigest of all its bytes
};

// What the archive holds of a source already.
struct SourceState {
    std::int64_t id = 0;
    std::string name;             // as it was first imported
    std::uint64_t doneOffset = 0; // every frame starting before this byte is in
    bool complete = false;        // imported to its end
};

// How far an import got, stored with each batch in the same transaction: an import that
// was cut off resumes after its last whole batch.
struct SourceProgress {
    std::uint64_t doneOffset = 0;  // every frame starting before this byte is in
    std::uint64_t otherFrames = 0; // frames of the batch that were neither beacons nor timestamps
    bool complete = false;
};

} // namespace velkor
