/*
 * Loads a recording into a fresh TelemetryStore through a FrameDispatcher built on that store, and
 * keeps the load result so that tests can read the decoded records kind by kind.
 */
#pragma once

#include "SynthRecording.h"
#include "intake/FrameDispatcher.h"
#include "model/TelemetryStore.h"

#include <memory>
#include <vector>

namespace velkor::synth::testing {

// A generated recording loaded through the real dispatcher, as one open command loads it.
struct DecodedRecording {
    TelemetryStore store;
    // Declared after store, so the store is fully constructed before the dispatcher is built on
    // it.
    FrameDispatcher dispatcher{store};
    LoadResult result;

    std::vector<const TelemetryRecord*> Records(RecordKind kind) const {
        std::vector<const TelemetryRecord*> records;
        const RecordTable& table = store.Table(kind);
        // Table numbering runs from 1 to Count inclusive.
        for (int n = 1; n <= table.Count(); ++n)
            records.push_back(table.Record(n));
        return records;
    }
};

inline std::unique_ptr<DecodedRecording> Decode(const Bytes& recording) {
    // Allocated on the heap, so the store and the dispatcher keep one address for as long as the
    // test holds the pointer.
    auto decoded = std::make_unique<DecodedRecording>();
    decoded->store.ResetCounts();
    decoded->result = decoded->dispatcher.LoadContent(recording, "generated.kss");
    return decoded;
}

} // namespace velkor::synth::testing
