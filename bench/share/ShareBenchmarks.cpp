// Draining a backlog of 100 000 frames from the outbox to a SiDS server on 127.0.0.1 that
// answers every request at once with 201, as velkor24-decode --share does after a long time
// offline. Counters: frames per second, what the resident memory grew by while draining
// (the backlog stays on disk), and the outbox's bytes per queued frame. The argument is the
// requests in flight.
#include "SidsTestServer.h"
#include "share/Outbox.h"
#include "share/ShareService.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr std::uint32_t kFrames = 100'000;

velkor::Bytes Beacon(std::uint32_t number) {
    velkor::Bytes body(1 + 136, 0x5A);
    body[0] = 0;
    body[1 + 4] = 1;
    for (int i = 0; i < 4; ++i)
        body[1 + 8 + i] = static_cast<std::uint8_t>(number >> (8 * i));
    return body;
}

// VmRSS of this process, in bytes.
std::uint64_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

std::uintmax_t FolderBytes(const std::filesystem::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        bytes += entry.file_size();
    return bytes;
}

void BM_DrainBacklog(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velkor-bench-share";
    velkor::test::SidsTestServer server;
    server.ForgetRequests();
    double perFrame = 0;
    double grownMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        velkor::ShareSettings settings;
        settings.servers = {server.Url()};
        settings.callsign = "OE1XYZ";
        settings.latitude = 48.2;
        settings.longitude = 16.4;
        settings.noradId = 99123;
        settings.outboxPath = (folder / "outbox.sqlite").string();
        settings.version = "bench";
        settings.timing.requestsInFlight = static_cast<int>(state.range(0));
        {
            auto outbox = velkor::Outbox::Open(settings.outboxPath);
            for (std::uint32_t first = 0; first < kFrames; first += 10'000) {
                std::vector<velkor::QueuedFrame> frames;
                for (std::uint32_t i = first; i < first + 10'000; ++i)
                    frames.push_back({Beacon(i), 1'797'157'230'750 + 1000 * std::int64_t{i}, false});
                (*outbox)->Enqueue(frames, settings.servers, 1'797'157'230'750);
            }
        }
        perFrame = static_cast<double>(FolderBytes(folder)) / kFrames;
        const std::uint64_t before = ResidentBytes();
        std::uint64_t peak = before;
        state.ResumeTiming();

        velkor::ShareService service;
        service.Start(settings);
        velkor::test::Await(
            [&] {
                peak = std::max(peak, ResidentBytes());
                return service.Drained();
            },
            600'000);
        if (service.Counts()[0].sent != kFrames)
            state.SkipWithError("the backlog did not drain");
        service.Stop();
        grownMb = static_cast<double>(peak - before) / (1 << 20);
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["outbox_bytes_per_frame"] = perFrame;
    state.counters["resident_growth_MB"] = grownMb;
}
// The argument is the requests in flight per server (the program's is 4).
BENCHMARK(BM_DrainBacklog)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
