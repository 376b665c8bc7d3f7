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
    std::int64_t time = 0;
    Bytes bytes;
};

SynthOptions Sanitized(SynthOptions options) {
    options.kind0Beacons = std::max(options.kind0Beacons, 0);
    options.kind1Beacons = std::max(options.kind1Beacons, 0);
    options.passes = std::max(options.passes, 1);
    options.startUnixTime = std::clamp<std::int64_t>(options.startUnixTime, 0, kLatestStart);
    return options;
}

// What the satellite gave, chunk by chunk in time order, to heard(chunk).
template <typename Heard>
void HearSatellite(const SynthOptions& options, const PassPlan& plan, Heard heard) {
    SatelliteModel satellite(options.seed, options.startUnixTime);
    ReceiverNoise noise(SynthRandom::StreamSeed(options.seed, 3));
    TimedChunk chunk;
    for (const PlannedEvent& event : plan.events) {
        satellite.AdvanceTo(event.time, event.contact);
        if (event.kind == PlannedEvent::Kind::Reboot) {
            satellite.Reboot(event.subsystem);
            continue;
        }
        chunk.time = event.time;
        chunk.bytes.clear();
        if (options.noise)
            noise.MaybeAppendBurst(chunk.bytes);
        AppendTimestampFrame(chunk.bytes, event.time);
        AppendKissFrame(chunk.bytes, event.kind == PlannedEvent::Kind::Kind0Beacon ? satellite.Kind0Beacon()
                                                                                   : satellite.Kind1Beacon());
        heard(chunk);
    }
}

// Gathers the recording's bytes and hands them to the sink a block at a time.
class BlockWriter {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    explicit BlockWriter(const ByteSink& sink)
        : sink_(sink) {
        block_.reserve(kBlockBytes + 4096);
    }

    Bytes& Block() { return block_; }
    bool Full() const { return block_.size() >= kBlockBytes; }
    // Hands the block on; false once the sink has stopped the writing.
    bool Flush() {
        if (!block_.empty() && stopped_ == false)
            stopped_ = !sink_(std::span<const std::uint8_t>(block_.data(), block_.size()));
        block_.clear();
        return !stopped_;
    }

private:
    const ByteSink& sink_;
    Bytes block_;
    bool stopped_ = false;
};

// The other stations' frames heard up to time t, a block at a time.
bool WriteFillerUntil(FillerStream& filler, BlockWriter& writer, std::int64_t t) {
    while (!filler.WriteUntil(writer.Block(), t, BlockWriter::kBlockBytes))
        if (!writer.Flush())
            return false;
    return true;
}

} // namespace

bool WriteRecording(const SynthOptions& requested, const ByteSink& sink) {
    const SynthOptions options = Sanitized(requested);
    const PassPlan plan = PlanPasses(options);
    Bytes tail;
    if (options.noise)
        ReceiverNoise(SynthRandom::StreamSeed(options.seed, 5)).AppendUnclosedTail(tail);

    // The filler tops the satellite's own bytes up to the size asked for, so those are
    // counted first: the satellite is heard twice rather than held.
    std::uint64_t own = tail.size();
    if (options.fillerBytes > 0)
        HearSatellite(options, plan, [&own](const TimedChunk& chunk) { own += chunk.bytes.size(); });
    const std::uint64_t budget = options.fillerBytes > own ? options.fillerBytes - own : 0;
    FillerStream filler(SynthRandom::StreamSeed(options.seed, 4), plan.start, plan.end, budget);

    BlockWriter writer(sink);
    bool writing = true;
    HearSatellite(options, plan, [&](const TimedChunk& chunk) {
        writing = writing && WriteFillerUntil(filler, writer, chunk.time);
        if (!writing)
            return;
        writer.Block().insert(writer.Block().end(), chunk.bytes.begin(), chunk.bytes.end());
        if (writer.Full())
            writing = writer.Flush();
    });
    if (!writing || !WriteFillerUntil(filler, writer, plan.end))
        return false;
    writer.Block().insert(writer.Block().end(), tail.begin(), tail.end());
    return writer.Flush();
}

Bytes MakeRecording(const SynthOptions& options) {
    Bytes out;
    WriteRecording(options, [&out](std::span<const std::uint8_t> block) {
        out.insert(out.end(), block.begin(), block.end());
        return true;
    });
    return out;
}

} // namespace velkor::synth
