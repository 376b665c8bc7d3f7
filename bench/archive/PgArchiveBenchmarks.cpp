// The PostgreSQL archive beside the SQLite one, on a server of the benchmark's own (the tests'
// PgTestServer: a Unix socket in a scratch folder, no TCP port): the same recordings imported
// into each in the same run; four stations importing the same beacons at once against one
// station alone; and one channel of a large archive charted over 1000 columns as the History
// window asks for it. Sizes are the first argument, in thousands of kind-0 beacons.
#include "ArchiveProgram.h"
#include "PgTestServer.h"
#include "SynthRecording.h"
#include "archive/OpenArchive.h"
#include "archive/RecordingImporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

velkor::test::PgTestServer* Server(benchmark::State& state) {
    static std::string whyNot;
    static const std::unique_ptr<velkor::test::PgTestServer> server =
        velkor::test::PgTestServer::Start(whyNot);
    if (!server)
        state.SkipWithError(("no PostgreSQL: " + whyNot).c_str());
    return server.get();
}

const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / "velkor-bench-archive-pg";
        fs::create_directories(path);
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / "velkor-bench-archive-pg"); });
        return path;
    }();
    return folder;
}

// A recording of kind0 thousand kind-0 beacons (and a tenth as many of kind 1), as station
// heard it: a station's copy holds the same beacons behind one frame of its own, or, with
// ownPasses, beacons of passes no other station heard.
std::string Recording(int kind0, int station, bool ownPasses = false) {
    const fs::path path = Folder() / ("r" + std::to_string(kind0) + "-" + std::to_string(station) +
                                      (ownPasses ? "-own2" : "") + ".kss");
    if (!fs::exists(path)) {
        velkor::synth::SynthOptions options;
        options.seed = ownPasses ? 7 + static_cast<std::uint64_t>(station) : 7;
        if (ownPasses) // a station elsewhere hears the satellite a little later each orbit
            options.startUnixTime += 1200 * station;
        options.kind0Beacons = kind0 * 1000;
        options.kind1Beacons = kind0 * 100;
        options.passes = 300;
        const velkor::synth::Bytes bytes = velkor::synth::MakeRecording(options);
        const velkor::synth::Bytes mark =
            velkor::synth::KissFrame(velkor::synth::Bytes{1, static_cast<std::uint8_t>(station)});
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(mark.data()), static_cast<std::streamsize>(mark.size()));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return path.string();
}

// Seconds to import a recording into the archive of that name; negative on a failure, which
// goes to the standard error.
double ImportSeconds(const std::string& archive, const std::string& recording) {
    const auto start = Clock::now();
    auto opened = velkor::OpenArchive(archive, {true});
    if (!opened)
        return -1;
    const auto report = velkor::RecordingImporter(**opened).Import(recording);
    if (!report || report->unreadable) {
        std::fprintf(stderr, "%s\n",
                     report ? "the recording was unreadable" : report.Error().Message().c_str());
        return -1;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ImportBesideSqlite(benchmark::State& state) {
    velkor::test::PgTestServer* server = Server(state);
    if (server == nullptr)
        return;
    const std::string recording = Recording(static_cast<int>(state.range(0)), 0);
    double sqlite = 0, postgres = 0;
    for (auto _ : state) {
        const fs::path file = Folder() / "import.sqlite";
        fs::remove(file);
        sqlite = ImportSeconds(file.string(), recording);
        postgres = ImportSeconds(server->Uri(server->NewDatabase()), recording);
    }
    if (sqlite < 0 || postgres < 0)
        state.SkipWithError("an import failed");
    state.counters["sqlite_s"] = sqlite;
    state.counters["postgres_s"] = postgres;
    state.counters["postgres_speed_vs_sqlite"] = sqlite / postgres;
}

// Where the i-th import of a round writes what it says.
std::string Output(std::size_t i) {
    return (Folder() / ("import" + std::to_string(i) + ".out")).string();
}

// Seconds for the imports, each a program of its own, all started at once; negative when
// one failed, whose output then goes to the standard error.
double ImportAtOnce(const std::vector<std::string>& archives, const std::vector<std::string>& recordings) {
    const auto start = Clock::now();
    std::vector<pid_t> imports;
    for (std::size_t i = 0; i < recordings.size(); ++i)
        imports.push_back(velkor::test::StartArchiveProgram(
            {"--archive", archives[i % archives.size()], "import", recordings[i]}, Output(i)));
    bool failed = false;
    for (std::size_t i = 0; i < imports.size(); ++i) {
        if (velkor::test::WaitForProgram(imports[i]) != 0) {
            std::ifstream output(Output(i));
            std::cerr << output.rdbuf();
            failed = true;
        }
    }
    return failed ? -1 : std::chrono::duration<double>(Clock::now() - start).count();
}

// The total rate of four stations importing at once, against one station's alone, each
// station the program it is on a station's machine. The second argument: 0 when all four
// heard the same beacons (every station after the first counts receptions of beacons
// another stored, in turn on the same rows), 1 when each heard passes of its own. The third:
// 1 gives each station an archive of its own on the same server, so that no station waits
// for another: the most that sharing one archive could reach on this machine.
void BM_FourStationsAtOnce(benchmark::State& state) {
    velkor::test::PgTestServer* server = Server(state);
    if (server == nullptr)
        return;
    const int kind0 = static_cast<int>(state.range(0));
    const bool ownPasses = state.range(1) != 0;
    const bool apart = state.range(2) != 0;
    std::vector<std::string> recordings;
    for (int station = 1; station <= 4; ++station)
        recordings.push_back(Recording(kind0, station, ownPasses));
    double one = 0, four = 0;
    for (auto _ : state) {
        std::vector<std::string> databases(apart ? 4 : 1), archives;
        for (std::string& database : databases) {
            database = server->NewDatabase();
            archives.push_back(server->Uri(database));
        }
        const std::string alone = server->NewDatabase();
        one = ImportAtOnce({server->Uri(alone)}, {recordings[0]});
        four = ImportAtOnce(archives, recordings);
        // Gone before the next round, so that the server's autovacuum does not work through
        // their new rows beside it.
        databases.push_back(alone);
        for (const std::string& database : databases)
            server->Sql("postgres", "DROP DATABASE " + database + " WITH (FORCE)");
        if (one < 0 || four < 0) {
            state.SkipWithError("an import failed");
            return;
        }
    }
    state.counters["one_station_s"] = one;
    state.counters["four_stations_s"] = four;
    state.counters["total_vs_one"] = 4 * one / four;
}

// Channel 3 over every beacon's time (argument 1: 0) or a tenth of it (1), 1000 columns.
void BM_QueryChartPostgres(benchmark::State& state) {
    velkor::test::PgTestServer* server = Server(state);
    if (server == nullptr)
        return;
    static std::string archive;
    if (archive.empty()) {
        const std::string database = server->NewDatabase();
        archive = server->Uri(database);
        if (ImportSeconds(archive, Recording(static_cast<int>(state.range(0)), 0)) < 0) {
            state.SkipWithError("the import failed");
            return;
        }
        // The archive as a window finds it once the server's autovacuum has passed over the
        // new million rows, not while it does: otherwise the first charts share the cores
        // with it and set the rows' hint bits themselves.
        server->Sql(database, "VACUUM ANALYZE");
    }
    auto opened = velkor::OpenArchive(archive);
    const auto span =
        opened ? (*opened)->TimeSpan(velkor::RecordKind::Kind0)
               : velkor::ArchiveResult<std::optional<velkor::BeaconTimeSpan>>(velkor::ArchiveError{});
    if (!span || !*span) {
        state.SkipWithError("no archive");
        return;
    }
    velkor::ChartRequest request{3, (*span)->first, (*span)->last + 1, 1000};
    if (state.range(1) == 1) {
        const std::int64_t tenth = (request.to - request.from) / 10;
        request.from += 4 * tenth;
        request.to = request.from + tenth;
    }
    std::int64_t beacons = 0;
    for (auto _ : state) {
        const auto chart = (*opened)->QueryChart(request);
        if (!chart) {
            state.SkipWithError(chart.Error().Message().c_str());
            break;
        }
        beacons = chart->beaconsInRange;
    }
    state.counters["beacons"] = static_cast<double>(beacons);
}

} // namespace

BENCHMARK(BM_ImportBesideSqlite)->Arg(100)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FourStationsAtOnce)
    ->ArgNames({"thousands", "own_passes", "apart"})
    ->Args({50, 0, 0})
    ->Args({50, 1, 0})
    ->Args({50, 1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_QueryChartPostgres)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"thousands", "range"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->UseRealTime();
