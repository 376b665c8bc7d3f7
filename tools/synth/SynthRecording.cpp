#include "SynthRecording.h"

namespace velkor::synth {

// Placeholder until the satellite model lands: beacons with zero values.
Bytes MakeRecording(const SynthOptions& options) {
    Bytes out;
    for (int i = 0; i < options.kind0Beacons; ++i)
        AppendKissFrame(out, Kind0Body());
    for (int i = 0; i < options.kind1Beacons; ++i)
        AppendKissFrame(out, Kind1Body());
    return out;
}

} // namespace velkor::synth
