#pragma once

#include "SynthRecording.h"
#include "TestBeacons.h"
#include "model/DateTimeText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace velkor::test {

// Generated recordings whose reception times a test moves, for more than one station's view
// of the same beacons.

// The timestamp frames of a generated recording ("YYYY-MM-DD HH:MM:SSZ" after FEND and
// command byte 9; no other frame starts so), each changed by edit(index, seconds).
template <class Edit>
Bytes EditTimestamps(Bytes bytes, Edit edit) {
    constexpr std::size_t kTextLength = 19;
    int index = 0;
    for (std::size_t i = 0; i + 2 + kTextLength <= bytes.size(); ++i) {
        if (bytes[i] != 0xC0 || bytes[i + 1] != 9)
            continue;
        char* text = reinterpret_cast<char*>(&bytes[i + 2]);
        const auto seconds = ParseUtcDateTimeText(std::string_view(text, kTextLength));
        if (!seconds)
            continue;
        const std::string edited = edit(index++, *seconds);
        std::copy(edited.begin(), edited.end(), text);
    }
    return bytes;
}

inline Bytes Generated(std::uint64_t seed, int kind0, int kind1, int passes) {
    synth::SynthOptions options;
    options.seed = seed;
    options.kind0Beacons = kind0;
    options.kind1Beacons = kind1;
    options.passes = passes;
    return synth::MakeRecording(options);
}

} // namespace velkor::test
