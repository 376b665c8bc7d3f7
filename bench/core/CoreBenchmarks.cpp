// Throughput of loading a large recording: the floor (finding every FEND with memchr), cutting
// the frames, and the whole load with listing and decoding. The recording is a busy shared
// channel holding 1000 beacons of each kind among other stations' frames, so that the record
// tables never fill and every byte is loaded.
#include "SynthRecording.h"
#include "intake/FrameDispatcher.h"
#include "intake/KissReader.h"
#include "model/TelemetryStore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

using velkor::synth::Bytes;

constexpr std::uint64_t kMegabyte = 1 << 20;

const Bytes& Recording(std::int64_t megabytes) {
    static std::map<std::int64_t, Bytes> recordings;
    auto [it, inserted] = recordings.try_emplace(megabytes);
    if (inserted) {
        velkor::synth::SynthOptions options;
        options.seed = 24;
        options.kind0Beacons = 1000;
        options.kind1Beacons = 1000;
        options.passes = 12;
        options.fillerBytes = static_cast<std::uint64_t>(megabytes) * kMegabyte;
        it->second = velkor::synth::MakeRecording(options);
    }
    return it->second;
}

void BM_ScanFend(benchmark::State& state) {
    const Bytes& recording = Recording(state.range(0));
    const std::uint8_t* const end = recording.data() + recording.size();
    for (auto _ : state) {
        std::size_t fends = 0;
        const std::uint8_t* at = recording.data();
        while ((at = static_cast<const std::uint8_t*>(
                    std::memchr(at, 0xC0, static_cast<std::size_t>(end - at)))) != nullptr) {
            ++fends;
            ++at;
        }
        benchmark::DoNotOptimize(fends);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(recording.size()));
}

void BM_SplitKissFrames(benchmark::State& state) {
    const Bytes& recording = Recording(state.range(0));
    for (auto _ : state) {
        std::size_t touched = 0;
        velkor::ForEachKissFrame(recording, [&](velkor::ByteView body, std::size_t) {
            touched += body.size() + body.front() + body.back();
        });
        benchmark::DoNotOptimize(touched);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(recording.size()));
}

void BM_LoadRecording(benchmark::State& state) {
    const Bytes& recording = Recording(state.range(0));
    for (auto _ : state) {
        auto store = std::make_unique<velkor::TelemetryStore>();
        store->ResetCounts();
        auto dispatcher = std::make_unique<velkor::FrameDispatcher>(*store);
        const velkor::LoadResult result = dispatcher->LoadContent(recording, "busy-channel.kss");
        if (result.kind0 != 1000 || result.kind1 != 1000 || result.HasProblems()) {
            state.SkipWithError("the recording did not load as 1000 beacons of each kind");
            break;
        }
        benchmark::DoNotOptimize(dispatcher->DebugListing().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(recording.size()));
}

BENCHMARK(BM_ScanFend)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitKissFrames)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecording)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
