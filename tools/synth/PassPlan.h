#pragma once

#include "SatelliteModel.h"
#include "SynthRecording.h"

#include <cstdint>
#include <vector>

namespace velkor::synth {

// One thing that happens in a recording: a beacon received, or a restart on board.
struct PlannedEvent {
    enum class Kind { Kind0Beacon, Kind1Beacon, Reboot };
    std::int64_t time = 0;
    Kind kind = Kind::Kind0Beacon;
    Contact contact;
    Subsystem subsystem = Subsystem::Eps; // for a reboot
};

// When the satellite is heard: passes of 8 to 12 minutes, one orbit apart give or take 20
// minutes, the first starting at the recording's start; the requested beacons spread
// evenly over the passes with some jitter; an occasional restart between two passes (at
// least one when there are two passes or more). Events come in time order.
struct PassPlan {
    std::vector<PlannedEvent> events;
    std::int64_t start = 0;
    std::int64_t end = 0; // loss of signal of the last pass
};

PassPlan PlanPasses(const SynthOptions& options);

} // namespace velkor::synth
