#pragma once

#include "SynthRandom.h"
#include "SynthRecording.h"

#include <cstdint>

namespace velkor::synth {

// What a noisy receiver and a careless recorder add to a recording: frames with other
// command bytes and lengths, frames that look almost like beacons, runs of FEND, stray
// FESC bytes, tiny frames, and a last frame cut off before its closing FEND. None of it is
// ever shaped like a beacon.
class ReceiverNoise {
public:
    explicit ReceiverNoise(std::uint64_t seed)
        : rng_(seed) {}

    // Now and then (about one call in three) one to three pieces of junk.
    void MaybeAppendBurst(Bytes& out);
    // A frame that the recording ends in the middle of: opened, never closed.
    void AppendUnclosedTail(Bytes& out);

private:
    void AppendOtherCommand(Bytes& out);
    void AppendKindMismatch(Bytes& out);
    void AppendNearMiss(Bytes& out);
    void AppendFendRun(Bytes& out);
    void AppendStrayEscapes(Bytes& out);
    void AppendTinyFrame(Bytes& out);
    Bytes RandomBody(std::uint8_t command, int payloadLength);

    SynthRandom rng_;
};

} // namespace velkor::synth
