// The telemetry archive at scale: four generated recordings of 275 000 beacons each (1 000 000
// of kind 0 and 100 000 of kind 1, many passes) imported into an empty archive; the same
// recordings again (known sources: nothing to add); the same beacons heard by another station
// (every beacon a duplicate that gains a reception); one channel of the million kind-0
// beacons exported as CSV; and one channel of them charted over 1000 pixel columns, for the
// whole range and for a zoom step of a tenth of it. The recordings are made once per run in
// the temporary folder.
#include "ExportCommand.h"
#include "SynthRecording.h"
#include "archive/RecordingImporter.h"
#include "archive/SqliteArchive.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kRecordings = 4;
constexpr int kKind0PerRecording = 250000;
constexpr int kKind1PerRecording = 25000;
constexpr std::int64_t kBeacons = kRecordings * (kKind0PerRecording + kKind1PerRecording);
constexpr std::int64_t kThirtyDays = 30 * 86400;

const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / "velkor-bench-archive";
        fs::create_directories(path);
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / "velkor-bench-archive"); });
        return path;
    }();
    return folder;
}

void WriteFile(const fs::path& path, const velkor::synth::Bytes& prefix, const velkor::synth::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(prefix.data()), static_cast<std::streamsize>(prefix.size()));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

velkor::synth::Bytes Recording(int index) {
    velkor::synth::SynthOptions options;
    options.seed = 100 + static_cast<std::uint64_t>(index);
    options.kind0Beacons = kKind0PerRecording;
    options.kind1Beacons = kKind1PerRecording;
    options.passes = 300;
    options.startUnixTime += index * kThirtyDays;
    return velkor::synth::MakeRecording(options);
}

// The recordings, written once. A station's copies differ from the originals by one frame of
// another station in front, so they are new recordings holding the same beacons.
std::vector<std::string> Recordings(int station = 0) {
    std::vector<std::string> paths;
    for (int i = 0; i < kRecordings; ++i) {
        const fs::path original = Folder() / ("pass-" + std::to_string(i) + ".kss");
        if (!fs::exists(original))
            WriteFile(original, {}, Recording(i));
        if (station == 0) {
            paths.push_back(original.string());
            continue;
        }
        const fs::path copy =
            Folder() / ("station-" + std::to_string(station) + "-" + std::to_string(i) + ".kss");
        std::ifstream in(original, std::ios::binary);
        const velkor::synth::Bytes bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        WriteFile(copy, velkor::synth::KissFrame(velkor::synth::Bytes{1, static_cast<std::uint8_t>(station)}),
                  bytes);
        paths.push_back(copy.string());
    }
    return paths;
}

std::unique_ptr<velkor::SqliteArchive> OpenArchive(const fs::path& path, bool writable) {
    auto archive = velkor::SqliteArchive::Open(path.string(), {writable});
    return archive ? std::move(*archive) : nullptr;
}

// Imports every recording; false (with the error reported) when the archive failed.
bool ImportAll(benchmark::State& state, velkor::TelemetryArchive& archive,
               const std::vector<std::string>& paths, std::int64_t& receptions) {
    velkor::RecordingImporter importer(archive);
    for (const std::string& path : paths) {
        const auto report = importer.Import(path);
        if (!report || report->unreadable) {
            state.SkipWithError(report ? report->unreadable->c_str() : report.Error().Message().c_str());
            return false;
        }
        receptions += static_cast<std::int64_t>(report->Receptions());
    }
    return true;
}

// The full archive that the other benchmarks start from, made once.
const fs::path& FullArchive(benchmark::State& state) {
    static const fs::path path = Folder() / "full.sqlite";
    if (!fs::exists(path)) {
        auto archive = OpenArchive(path, true);
        std::int64_t receptions = 0;
        if (archive)
            ImportAll(state, *archive, Recordings(), receptions);
    }
    return path;
}

void BM_ImportIntoEmptyArchive(benchmark::State& state) {
    const std::vector<std::string> paths = Recordings();
    const fs::path path = Folder() / "empty.sqlite";
    double bytesPerBeacon = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(path.string() + suffix);
        state.ResumeTiming();
        std::int64_t receptions = 0;
        {
            auto archive = OpenArchive(path, true);
            if (!archive || !ImportAll(state, *archive, paths, receptions))
                break;
        } // closed: the last checkpoint is in the file
        if (receptions != kBeacons) {
            state.SkipWithError("not every beacon was imported");
            break;
        }
        bytesPerBeacon = static_cast<double>(fs::file_size(path)) / static_cast<double>(kBeacons);
    }
    state.SetItemsProcessed(state.iterations() * kBeacons);
    state.counters["bytes_per_beacon"] = bytesPerBeacon;
}

// The same recordings once more: known by their content, they add nothing.
void BM_ImportSameRecordingsAgain(benchmark::State& state) {
    const fs::path& path = FullArchive(state);
    auto archive = OpenArchive(path, true);
    for (auto _ : state) {
        std::int64_t receptions = 0;
        if (!archive || !ImportAll(state, *archive, Recordings(), receptions) || receptions != 0) {
            state.SkipWithError("the recordings were not known");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBeacons);
}

// The same beacons recorded by another station: every one is a duplicate and gains a reception.
void BM_ImportSameBeaconsFromAnotherStation(benchmark::State& state) {
    const fs::path& path = FullArchive(state);
    auto archive = OpenArchive(path, true);
    static int station = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<std::string> paths = Recordings(++station);
        state.ResumeTiming();
        std::int64_t receptions = 0;
        if (!archive || !ImportAll(state, *archive, paths, receptions) || receptions != kBeacons) {
            state.SkipWithError("the beacons were not all imported");
            break;
        }
        state.PauseTiming();
        for (const std::string& copy : paths)
            fs::remove(copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBeacons);
}

void BM_ExportOneChannelCsv(benchmark::State& state) {
    const fs::path& path = FullArchive(state);
    auto archive = OpenArchive(path, false);
    velkor::archive_cli::ExportRequest request;
    request.channels = {3};
    request.target = (Folder() / "export.csv").string();
    for (auto _ : state) {
        const auto outcome = archive ? velkor::archive_cli::ExportBeacons(*archive, request)
                                     : velkor::archive_cli::ExportOutcome{0, 0, "no archive"};
        if (outcome.failure || outcome.rows != kRecordings * kKind0PerRecording) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecordings * kKind0PerRecording);
}

// The full archive as schema 1 left it (no chart buckets), opened for writing: the upgrade sums
// up the buckets of all 1.1 M beacons.
void BM_UpgradeFromSchemaOne(benchmark::State& state) {
    const fs::path& full = FullArchive(state);
    const fs::path path = Folder() / "schema1.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(full, path, fs::copy_options::overwrite_existing);
        {
            SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
            db.exec(
                "DROP TABLE chart_bucket0; DROP TABLE chart_bucket1; ALTER TABLE reception DROP COLUMN "
                "station; "
                "ALTER TABLE reception DROP COLUMN latitude; ALTER TABLE reception DROP COLUMN longitude; "
                "ALTER TABLE reception DROP COLUMN utc_time; PRAGMA user_version = 1");
        }
        state.ResumeTiming();
        if (!OpenArchive(path, true)) {
            state.SkipWithError("the upgrade failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBeacons);
}

// Channel 3 of the kind-0 beacons as the History window asks for it: first argument 0 is every
// beacon's time, 1 a tenth of that in its middle (one zoom step), 1000 columns. Second
// argument 1 reads every beacon of the range and decimates them instead (the interface's own
// QueryChart, which the archive's must equal), to show what the chart buckets save.
void BM_QueryChart(benchmark::State& state) {
    const fs::path& path = FullArchive(state);
    auto archive = OpenArchive(path, false);
    const auto info =
        archive ? archive->Info() : velkor::ArchiveResult<velkor::ArchiveInfo>(velkor::ArchiveError{});
    if (!info || !info->kinds[0].first) {
        state.SkipWithError("no archive");
        return;
    }
    velkor::ChartRequest request;
    request.channel = 3;
    request.from = *info->kinds[0].first;
    request.to = *info->kinds[0].last + 1;
    if (state.range(0) == 1) {
        const std::int64_t tenth = (request.to - request.from) / 10;
        request.from += 4 * tenth;
        request.to = request.from + tenth;
    }
    request.columns = 1000;
    std::int64_t beacons = 0;
    std::size_t points = 0;
    for (auto _ : state) {
        const auto chart = state.range(1) == 0 ? archive->QueryChart(request)
                                               : archive->TelemetryArchive::QueryChart(request);
        if (!chart) {
            state.SkipWithError(chart.Error().Message().c_str());
            break;
        }
        beacons = chart->beaconsInRange;
        points = chart->times.size();
    }
    state.counters["beacons"] = static_cast<double>(beacons);
    state.counters["points"] = static_cast<double>(points);
}

} // namespace

BENCHMARK(BM_ImportIntoEmptyArchive)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportSameRecordingsAgain)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportSameBeaconsFromAnotherStation)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportOneChannelCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_UpgradeFromSchemaOne)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_QueryChart)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"range", "every_beacon"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseRealTime();

BENCHMARK_MAIN();
