// The main window's commands as the user meets them, offscreen: the whole open command,
// a channel selection with its chart of 1000 bars, one step of the scroll bar, the open
// command on a 20 MB recording of a busy, noisy channel and on 10 MB of one-byte frames,
// and the first look at the debug page after that.
#include "SynthRecording.h"
#include "ui/common/RecordingPicker.h"
#include "ui/main/ChannelChart.h"
#include "ui/main/DebugListingView.h"
#include "ui/main/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <cstdlib>
#include <memory>

using velkor::ui::MainWindow;

namespace {

// The recordings, written once per run.
class Recordings {
public:
    static const Recordings& Get() {
        static const Recordings recordings;
        return recordings;
    }
    QString busy;    // 1000 beacons of each kind
    QString noisy;   // the same among other stations' frames and receiver noise, about 20 MB
    QString oneByte; // 10 MB of one-byte frames: 00 C0, 5 million times

private:
    Recordings() {
        velkor::synth::SynthOptions options;
        options.kind0Beacons = 1000;
        options.kind1Beacons = 1000;
        options.passes = 8;
        busy = Write("busy.kss", velkor::synth::MakeRecording(options));
        options.noise = true;
        options.fillerBytes = 20'000'000;
        noisy = Write("noisy-20mb.kss", velkor::synth::MakeRecording(options));
        velkor::synth::Bytes frames(10'000'000);
        for (std::size_t i = 0; i < frames.size(); i += 2) {
            frames[i] = 0x00;
            frames[i + 1] = 0xC0;
        }
        oneByte = Write("one-byte-frames-10mb.kss", frames);
    }
    QString Write(const QString& name, const velkor::synth::Bytes& content) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(content.data()), static_cast<qint64>(content.size())) !=
                static_cast<qint64>(content.size()))
            std::abort();
        return path;
    }
    QTemporaryDir dir_;
};

// A window as the program opens it: shown, nothing loaded.
std::unique_ptr<MainWindow> NewWindow() {
    auto window = std::make_unique<MainWindow>();
    window->show();
    QApplication::processEvents();
    return window;
}

// Lets the pending chart drawing and repaints run, as the event loop would right after
// the handler.
void Settle() {
    QApplication::processEvents();
}

// Resident memory of the process, in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    double resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// A window gone, its memory goes back to the system, so that the next iteration's growth is
// measured from the same start.
void Discard(std::unique_ptr<MainWindow>& window) {
    window.reset();
    Settle();
    ::malloc_trim(0);
}

// The whole open command on path in a fresh window. Counters: the growth of resident memory
// by the open (the largest of the iterations) and the file's size, both in MB.
void OpenBenchmark(benchmark::State& state, const QString& path, int kind0, std::size_t lines) {
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = NewWindow();
        const double before = ResidentBytes();
        state.ResumeTiming();
        window->OpenPaths({path});
        Settle();
        state.PauseTiming();
        growth = std::max(growth, ResidentBytes() - before);
        if (window->Store().Kind0Records.Count() != kind0 || window->Listing()->LineCount() < lines)
            state.SkipWithError("the recording did not load whole");
        state.counters["listing_lines"] = static_cast<double>(window->Listing()->LineCount());
        Discard(window);
        state.ResumeTiming();
    }
    state.counters["rss_growth_MB"] = growth / 1e6;
    state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_OpenCommand_1000x1000(benchmark::State& state) {
    OpenBenchmark(state, Recordings::Get().busy, 1000, 2000);
}

void BM_OpenCommand_20MBNoisy(benchmark::State& state) {
    OpenBenchmark(state, Recordings::Get().noisy, 1000, 100'000);
}

void BM_OpenCommand_10MBOneByteFrames(benchmark::State& state) {
    OpenBenchmark(state, Recordings::Get().oneByte, 0, 4'999'999);
}

// The first switch to the debug page after the open command on 10 MB of one-byte frames:
// the tab changes and the listing is painted, 5 million lines behind it.
void BM_FirstSwitchToDebugPage(benchmark::State& state) {
    double formatted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = NewWindow();
        window->OpenPaths({Recordings::Get().oneByte});
        Settle();
        auto* tabs = window->findChild<QTabWidget*>("SSTab1");
        velkor::ui::DebugListingView* listing = window->Listing();
        const std::uint64_t paintedBefore = listing->PaintedLineFormats();
        state.ResumeTiming();
        tabs->setCurrentIndex(2);
        Settle(); // the page's repaint, the listing's lines on view with it
        state.PauseTiming();
        formatted = static_cast<double>(listing->PaintedLineFormats() - paintedBefore);
        if (listing->LineCount() < 4'999'999 || formatted == 0)
            state.SkipWithError("the listing was not painted");
        Discard(window);
        state.ResumeTiming();
    }
    // Lines formatted for the page: those on view, not the 5 million.
    state.counters["lines_formatted"] = formatted;
}

// Counts the chart's full drawings and its repaints on the screen.
class DrawingCounter : public QObject {
public:
    explicit DrawingCounter(velkor::ui::ChannelChart* chart) {
        connect(chart, &QCustomPlot::afterReplot, this, [this] { ++replots; });
        chart->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int replots = 0;
    int paints = 0;
};

void BM_SelectChannel_1000Bars(benchmark::State& state) {
    auto window = NewWindow();
    window->OpenPaths({Recordings::Get().busy});
    Settle();
    const DrawingCounter counter(window->Chart());
    int channel = 3;
    for (auto _ : state) {
        channel = channel == 3 ? 5 : 3; // a new channel every time, both with 1000 records
        window->SelectChannel(channel);
        Settle();
    }
    if (window->Chart()->RowCount() != 1000)
        state.SkipWithError("the chart does not hold 1000 records");
    // Each selection must reach the screen: one full drawing and one repaint.
    state.counters["replots"] = benchmark::Counter(counter.replots, benchmark::Counter::kAvgIterations);
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
    // The chart's own share: drawing the 1000 bars into its buffers, in milliseconds.
    state.counters["chart_ms"] = window->Chart()->replotTime(true);
}

void BM_ScrollStep(benchmark::State& state) {
    auto window = NewWindow();
    window->OpenPaths({Recordings::Get().busy});
    Settle();
    QScrollBar* bar = window->RecordScrollBar();
    const DrawingCounter counter(window->Chart());
    for (auto _ : state) {
        bar->triggerAction(bar->value() < bar->maximum() ? QAbstractSlider::SliderSingleStepAdd
                                                         : QAbstractSlider::SliderToMinimum);
        Settle();
    }
    // A step moves the mark on the chart without drawing the bars again.
    state.counters["replots"] = benchmark::Counter(counter.replots, benchmark::Counter::kAvgIterations);
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_OpenCommand_1000x1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectChannel_1000Bars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCommand_20MBNoisy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenCommand_10MBOneByteFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FirstSwitchToDebugPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    // The window is measured without a desktop, on a screen as large as a desktop's: windows
    // fit themselves to their screen, and the default offscreen screen (800 x 800) would
    // shrink the History window below the size it is measured at.
    QTemporaryDir screenFolder;
    QFile screens(screenFolder.filePath("screens.json"));
    if (!screens.open(QIODevice::WriteOnly) ||
        screens.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1200,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Recordings::Get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
