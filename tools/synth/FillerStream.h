#pragma once

#include "OtherStations.h"
#include "SynthRecording.h"

#include <cstddef>
#include <cstdint>

namespace velkor::synth {

// Other stations' frames, spread evenly in time over a recording from start to end, each
// after its own timestamp frame, until budget bytes of them were written.
class FillerStream {
public:
    FillerStream(std::uint64_t seed, std::int64_t start, std::int64_t end, std::uint64_t budget);

    // Writes the frames heard up to time t (all that are left when t is the end), or fewer:
    // it stops once out holds upTo bytes or more. True when every frame up to t is written.
    bool WriteUntil(Bytes& out, std::int64_t t, std::size_t upTo);

private:
    OtherStations stations_;
    std::int64_t start_;
    std::int64_t span_;
    std::uint64_t budget_;
    std::uint64_t written_ = 0;
};

} // namespace velkor::synth
