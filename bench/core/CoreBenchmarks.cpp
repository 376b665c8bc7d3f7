// Throughput of loading a large recording: the floor (finding every FEND with memchr), cutting
// the frames, and the whole load from a file on disk with listing and decoding, as the window
// keeps it and as the command-line decoder writes it. The recording is a busy shared channel
// holding 1000 beacons of each kind among other stations' frames, so that the record tables
// never fill and every byte is loaded.
#include "SynthRecording.h"
#include "intake/FrameDispatcher.h"
#include "intake/KissFrameCutter.h"
#include "intake/ListingWriter.h"
#include "model/TelemetryStore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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

void BM_CutFrames(benchmark::State& state) {
    const Bytes& recording = Recording(state.range(0));
    struct Touch {
        std::size_t touched = 0;
        bool Frame(velkor::ByteView body, std::uint64_t) {
            touched += body.size() + body.front() + body.back();
            return true;
        }
        bool TooLong(std::uint64_t, std::uint64_t) { return true; }
    };
    for (auto _ : state) {
        Touch sink;
        velkor::KissFrameCutter cutter;
        cutter.Feed(recording, sink);
        benchmark::DoNotOptimize(sink.touched);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(recording.size()));
}

// The recording as a file in the temporary folder, written once; the page cache keeps it warm.
const std::string& RecordingFile(std::int64_t megabytes) {
    static std::map<std::int64_t, std::string> paths;
    auto [it, inserted] = paths.try_emplace(megabytes);
    if (inserted) {
        it->second = (std::filesystem::temp_directory_path() /
                      ("velkor-bench-busy-" + std::to_string(megabytes) + "mb.kss"))
                         .string();
        const Bytes& recording = Recording(megabytes);
        std::ofstream(it->second, std::ios::binary)
            .write(reinterpret_cast<const char*>(recording.data()),
                   static_cast<std::streamsize>(recording.size()));
        std::atexit([] {
            for (const auto& [size, path] : paths)
                std::remove(path.c_str());
        });
    }
    return it->second;
}

bool LoadedWhole(benchmark::State& state, const velkor::LoadResult& result) {
    if (result.kind0 == 1000 && result.kind1 == 1000 && !result.HasProblems())
        return true;
    state.SkipWithError("the recording did not load as 1000 beacons of each kind");
    return false;
}

// From the path into fresh tables, keeping the listing as the window does (the frames' bytes).
void BM_LoadRecording(benchmark::State& state) {
    const std::string& path = RecordingFile(state.range(0));
    std::size_t listingBytes = 0;
    for (auto _ : state) {
        auto store = std::make_unique<velkor::TelemetryStore>();
        store->ResetCounts();
        auto dispatcher = std::make_unique<velkor::FrameDispatcher>(*store);
        if (!LoadedWhole(state, dispatcher->LoadRecording(path)))
            break;
        listingBytes = dispatcher->Listing().MemoryBytes();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Recording(state.range(0)).size()));
    state.counters["listing_MB"] = static_cast<double>(listingBytes) / kMegabyte;
}

// From the path, writing the listing's text on in blocks as the command-line decoder does.
void BM_LoadRecordingListingText(benchmark::State& state) {
    const std::string& path = RecordingFile(state.range(0));
    for (auto _ : state) {
        auto store = std::make_unique<velkor::TelemetryStore>();
        store->ResetCounts();
        velkor::FrameDispatcher dispatcher(*store);
        std::size_t written = 0;
        velkor::ListingWriter listing([&](std::string_view block) { written += block.size(); });
        dispatcher.SetListingSink(&listing);
        if (!LoadedWhole(state, dispatcher.LoadRecording(path)))
            break;
        listing.Flush();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Recording(state.range(0)).size()));
}

BENCHMARK(BM_ScanFend)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutFrames)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecording)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecordingListingText)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
