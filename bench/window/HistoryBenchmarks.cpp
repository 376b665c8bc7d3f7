// The History window on an archive of 1 000 000 kind-0 beacons (four generated recordings of
// 250 000 over 300 passes apiece, 30 days apart): one channel over the whole range (the
// archive's query, the decimation to the plot's pixel columns, the drawing, painted), and
// one wheel step of zoom on it (the new range queried, drawn and painted), and the drawing
// alone (the same answer drawn again and painted, no query). The archive is
// made once into the temporary folder and kept there for the next runs: making it takes
// about a minute.
#include "SynthRecording.h"
#include "archive/RecordingImporter.h"
#include "archive/SqliteArchive.h"
#include "ui/history/HistoryPlot.h"
#include "ui/history/HistoryWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kRecordings = 4;
constexpr int kKind0PerRecording = 250000;
constexpr std::int64_t kThirtyDays = 30 * 86400;

// The archive, made when it is not there yet; empty when that failed (with the reason given).
std::string HistoryArchive(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "velkor-bench-history";
    const fs::path path = folder / "archive-1m-kind0.sqlite";
    const fs::path done = folder / "complete";
    if (fs::exists(done))
        return path.string();
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto archive = velkor::SqliteArchive::Open(path.string(), {true});
    if (!archive) {
        state.SkipWithError(archive.Error().Message().c_str());
        return {};
    }
    for (int i = 0; i < kRecordings; ++i) {
        velkor::synth::SynthOptions options;
        options.seed = 200 + static_cast<std::uint64_t>(i);
        options.kind0Beacons = kKind0PerRecording;
        options.kind1Beacons = 0;
        options.passes = 300;
        options.startUnixTime += i * kThirtyDays;
        const velkor::synth::Bytes bytes = velkor::synth::MakeRecording(options);
        const fs::path recording = folder / ("recording-" + std::to_string(i) + ".kss");
        std::ofstream(recording, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const auto report = velkor::RecordingImporter(**archive).Import(recording.string());
        fs::remove(recording);
        if (!report || report->unreadable) {
            state.SkipWithError(report ? report->unreadable->c_str() : report.Error().Message().c_str());
            return {};
        }
    }
    std::ofstream(done) << "1000000 kind-0 beacons\n";
    return path.string();
}

// A History window as the user has it: shown, 1200 x 700, settings kept in a scratch folder.
class HistoryFixture {
public:
    explicit HistoryFixture(const std::string& archive) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        window_ = std::make_unique<velkor::ui::HistoryWindow>(QString::fromStdString(archive),
                                                              velkor::LimitSet::Defaults());
        window_->resize(1200, 700);
        window_->show();
        QApplication::processEvents();
        window_->SetChannels({3});
        window_->ChoosePreset(velkor::ui::HistoryPreset::All);
        Settle();
        all_ = window_->Span();
    }
    velkor::ui::HistoryWindow& Window() { return *window_; }
    velkor::ui::HistoryPlot& Plot() { return *window_->Plot(); }
    velkor::ui::HistorySpan All() const { return all_; }

    // Runs the event loop until the plot has drawn again and painted.
    void Settle() {
        const int before = replots_;
        auto connection = QObject::connect(&Plot(), &QCustomPlot::afterReplot, [this] { ++replots_; });
        while (replots_ == before)
            QApplication::processEvents();
        QApplication::processEvents(); // the paint that the drawing asked for
        QObject::disconnect(connection);
    }

private:
    QTemporaryDir settings_;
    std::unique_ptr<velkor::ui::HistoryWindow> window_;
    velkor::ui::HistorySpan all_;
    int replots_ = 0;
};

void BM_HistoryWholeRange_1M(benchmark::State& state) {
    const std::string archive = HistoryArchive(state);
    if (archive.empty())
        return;
    HistoryFixture fixture(archive);
    std::int64_t drawn = 0;
    std::int64_t beacons = 0;
    for (auto _ : state) {
        fixture.Window().ShowSpan(fixture.All());
        fixture.Settle();
        beacons = fixture.Plot().Traces()[0].data.beaconsInRange;
        drawn = static_cast<std::int64_t>(fixture.Plot().Traces()[0].data.times.size());
    }
    state.counters["beacons"] = static_cast<double>(beacons);
    state.counters["points_drawn"] = static_cast<double>(drawn);
}

void BM_HistoryZoomStep_1M(benchmark::State& state) {
    const std::string archive = HistoryArchive(state);
    if (archive.empty())
        return;
    HistoryFixture fixture(archive);
    const velkor::ui::HistorySpan all = fixture.All();
    const double middle = static_cast<double>(all.from + (all.to - all.from) / 2);
    std::int64_t beacons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Window().ShowSpan(all);
        fixture.Settle();
        state.ResumeTiming();
        // One wheel step in, about the middle, as QCustomPlot zooms for it.
        fixture.Plot().xAxis->scaleRange(0.85, middle);
        fixture.Settle();
        beacons = fixture.Plot().Traces()[0].data.beaconsInRange;
    }
    state.counters["beacons"] = static_cast<double>(beacons);
}

// The window's own share of the whole range: the archive's answer drawn again and painted,
// without asking the archive.
void BM_HistoryDrawOnly_1M(benchmark::State& state) {
    const std::string archive = HistoryArchive(state);
    if (archive.empty())
        return;
    HistoryFixture fixture(archive);
    const std::vector<velkor::ui::HistoryTrace> traces = fixture.Plot().Traces();
    for (auto _ : state) {
        fixture.Plot().Show(traces, fixture.All(), velkor::LimitSet::Defaults(), '.');
        fixture.Settle();
    }
    state.counters["points_drawn"] = static_cast<double>(traces[0].data.times.size());
}

} // namespace

BENCHMARK(BM_HistoryDrawOnly_1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistoryWholeRange_1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistoryZoomStep_1M)->Unit(benchmark::kMillisecond)->UseRealTime();
