#include "SynthRecording.h"

#include "FillerStream.h"
#include "PassPlan.h"
#include "ReceiverNoise.h"
#include "SatelliteModel.h"

#include <algorithm>

namespace velkor::synth {
namespace {

// Reception times stay inside the satellite clocks' 32-bit range.
constexpr std::int64_t kLatestStart = 4294967295LL - 30LL * 86400;

// What the satellite gave at one moment: maybe some junk first, then the timestamp frame
// and the beacon, as the recorder wrote them.
struct TimedChunk {
    std::int64_t time;
    Bytes bytes;
};

SynthOptions Sanitized(SynthOptions options) {
    options.kind0Beacons = std::max(options.kind0Beacons, 0);
    options.kind1Beacons = std::max(options.kind1Beacons, 0);
    options.passes = std::max(options.passes, 1);
    options.startUnixTime = std::clamp<std::int64_t>(options.startUnixTime, 0, kLatestStart);
    return options;
}

std::vector<TimedChunk> HearSatellite(const SynthOptions& options, const PassPlan& plan) {
    SatelliteModel satellite(options.seed, options.startUnixTime);
    ReceiverNoise noise(SynthRandom::StreamSeed(options.seed, 3));
    std::vector<TimedChunk> chunks;
    for (const PlannedEvent& event : plan.events) {
        satellite.AdvanceTo(event.time, event.contact);
        if (event.kind == PlannedEvent::Kind::Reboot) {
            satellite.Reboot(event.subsystem);
            continue;
        }
        TimedChunk chunk{event.time, {}};
        if (options.noise)
            noise.MaybeAppendBurst(chunk.bytes);
        AppendTimestampFrame(chunk.bytes, event.time);
        AppendKissFrame(chunk.bytes, event.kind == PlannedEvent::Kind::Kind0Beacon ? satellite.Kind0Beacon()
                                                                                   : satellite.Kind1Beacon());
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

} // namespace

Bytes MakeRecording(const SynthOptions& requested) {
    const SynthOptions options = Sanitized(requested);
    const PassPlan plan = PlanPasses(options);
    std::vector<TimedChunk> chunks = HearSatellite(options, plan);
    Bytes tail;
    if (options.noise)
        ReceiverNoise(SynthRandom::StreamSeed(options.seed, 5)).AppendUnclosedTail(tail);

    std::uint64_t own = tail.size();
    for (const TimedChunk& chunk : chunks)
        own += chunk.bytes.size();
    const std::uint64_t budget = options.fillerBytes > own ? options.fillerBytes - own : 0;
    FillerStream filler(SynthRandom::StreamSeed(options.seed, 4), plan.start, plan.end, budget);

    Bytes out;
    out.reserve(static_cast<std::size_t>(own + budget + 512));
    for (const TimedChunk& chunk : chunks) {
        filler.WriteUntil(out, chunk.time);
        out.insert(out.end(), chunk.bytes.begin(), chunk.bytes.end());
    }
    filler.WriteUntil(out, plan.end);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

} // namespace velkor::synth
