// Live beacons into the archive: what the receiving thread (the window's) pays per beacon for
// handing it to the writer, and how long the writer takes to store a burst of 1000.
#include "SynthRecording.h"
#include "archive/LiveArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A fresh archive path in a folder removed afterwards.
class ScratchArchive {
public:
    ScratchArchive()
        : folder_(fs::temp_directory_path() / "velkor-bench-live-archive") {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~ScratchArchive() { fs::remove_all(folder_); }
    std::string Path() const { return (folder_ / "archive.sqlite").string(); }

private:
    fs::path folder_;
};

// A timestamp frame and a distinct kind-0 beacon, as a modem serves them.
struct LiveFrames {
    velkor::synth::Bytes timestamp = velkor::synth::TimestampBody("2026-12-13 10:20:30");
    velkor::synth::Bytes beacon = velkor::synth::Kind0Body();
    void Next(std::uint64_t n) { velkor::synth::PutLE(beacon, 18, 4, n); }
};

// The receiving thread's share: two frames copied into the writer's queue per beacon, while
// the writer stores them on its own thread.
void BM_LiveArchiveAdd(benchmark::State& state) {
    ScratchArchive scratch;
    velkor::LiveArchiveWriter writer(scratch.Path(), "live bench:1", nullptr);
    LiveFrames frames;
    std::uint64_t n = 0;
    for (auto _ : state) {
        frames.Next(++n);
        writer.Add(frames.timestamp);
        writer.Add(frames.beacon);
    }
    state.SetItemsProcessed(state.iterations());
    writer.Finish();
    if (writer.Counts().newBeacons != n)
        state.SkipWithError("not every beacon was stored");
}

// A burst of 1000 beacons from the first Add to the last transaction.
void BM_LiveArchiveStore1000(benchmark::State& state) {
    ScratchArchive scratch;
    LiveFrames frames;
    std::uint64_t n = 0;
    for (auto _ : state) {
        velkor::LiveArchiveWriter writer(scratch.Path(), "live bench:1", nullptr);
        for (int i = 0; i < 1000; ++i) {
            frames.Next(++n);
            writer.Add(frames.timestamp);
            writer.Add(frames.beacon);
        }
        writer.Finish();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

} // namespace

BENCHMARK(BM_LiveArchiveAdd)->Unit(benchmark::kMicrosecond)->Iterations(20000)->UseRealTime();
BENCHMARK(BM_LiveArchiveStore1000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
