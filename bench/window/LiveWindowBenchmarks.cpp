// The window in live mode, offscreen, fed by a KISS server on 127.0.0.1 in the same process:
// a burst of 1000 beacons (the longest stall of the event loop, and how long after the last
// beacon the view caught up), and one beacon at a time (from sending it to the redraw
// painted). The recording goes to the disk's temporary folder (/tmp), or with the argument 1
// to memory (/dev/shm); each frame is written on the window's thread and flushed to the disk
// on the recording's own. Every beacon also goes into an archive in the same folder, stored on
// the archive writer's thread.
#include "SynthRecording.h"
#include "ui/live/LiveCommand.h"
#include "ui/main/DebugListingView.h"
#include "ui/main/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <memory>

using velkor::ui::MainWindow;

namespace {

// A shown window connected to a server of its own.
struct LiveRig {
    explicit LiveRig(bool inMemory)
        : folder(inMemory ? QStringLiteral("/dev/shm/velkor-bench-XXXXXX")
                          : QDir::tempPath() + "/velkor-bench-XXXXXX") {
        server.listen(QHostAddress::LocalHost, 0);
        // Every beacon goes into the archive too, in the same folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
        window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
        window->Live().ConnectTo({{"127.0.0.1", server.serverPort()}, folder.path()});
        QElapsedTimer waited;
        waited.start();
        while (!server.hasPendingConnections() && waited.elapsed() < 5000)
            QApplication::processEvents();
        client = server.nextPendingConnection();
    }
    void Send(const velkor::synth::Bytes& bytes) const {
        client->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        client->flush();
    }
    std::uint64_t Beacons() const { return window->Live().Session()->Counts().kind0; }
    // Every beacon stored, the listing and the record view redrawn.
    bool CaughtUp(std::uint64_t beacons) const {
        return Beacons() == beacons && !window->Live().RedrawPending() &&
               window->Listing()->LineCount() == window->Dispatcher().Listing().LineCount();
    }

    QTemporaryDir folder;
    QTcpServer server;
    std::unique_ptr<MainWindow> window;
    QTcpSocket* client = nullptr;
};

velkor::synth::Bytes Beacon(std::uint64_t value) {
    velkor::synth::Bytes body = velkor::synth::Kind0Body();
    velkor::synth::PutLE(body, 18, 2, value & 0xFFFF);
    return velkor::synth::KissFrame(body);
}

// Runs the event loop in slices until done() holds; the longest slice, in milliseconds.
template <class Done>
double RunUntil(Done done, double* doneAtMs = nullptr) {
    QElapsedTimer clock;
    clock.start();
    double longest = 0;
    while (!done() && clock.elapsed() < 10000) {
        QElapsedTimer slice;
        slice.start();
        QApplication::processEvents();
        longest = std::max(longest, static_cast<double>(slice.nsecsElapsed()) / 1e6);
    }
    if (doneAtMs)
        *doneAtMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return longest;
}

void BM_LiveBurst1000(benchmark::State& state) {
    LiveRig rig(state.range(0) == 1);
    velkor::synth::Bytes burst;
    for (int i = 0; i < 1000; ++i) {
        const velkor::synth::Bytes beacon = Beacon(static_cast<std::uint64_t>(i));
        burst.insert(burst.end(), beacon.begin(), beacon.end());
    }
    double stall = 0;
    double catchUp = 0;
    for (auto _ : state) {
        const std::uint64_t target = rig.Beacons() + 1000;
        rig.Send(burst);
        double stored = 0;
        double caught = 0;
        stall = std::max(stall, RunUntil([&] { return rig.Beacons() == target; }, &stored));
        stall = std::max(stall, RunUntil([&] { return rig.CaughtUp(target); }, &caught));
        stall = std::max(stall, RunUntil([n = 0]() mutable { return n++ == 1; })); // the paint
        catchUp = std::max(catchUp, caught);
        if (rig.Beacons() != target)
            state.SkipWithError("the burst did not arrive whole");
    }
    state.counters["max_stall_ms"] = stall;
    state.counters["catch_up_ms"] = catchUp; // from the last beacon stored to the view redrawn
}

// CPU time of the calling thread, in milliseconds: what a beacon costs the window's thread,
// whatever else the machine runs meanwhile.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_LiveOneBeacon(benchmark::State& state) {
    LiveRig rig(state.range(0) == 1);
    std::uint64_t value = 0;
    double uiThreadMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A quiet spell first: a beacon on its own is redrawn at once.
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < velkor::ui::LiveCommand::kRedrawInterval.count() + 5)
            QApplication::processEvents();
        const std::uint64_t target = rig.Beacons() + 1;
        state.ResumeTiming();
        const double started = ThreadCpuMs();
        rig.Send(Beacon(++value));
        RunUntil([&] { return rig.CaughtUp(target); });
        QApplication::processEvents(); // the paint
        uiThreadMs += ThreadCpuMs() - started;
    }
    state.counters["ui_thread_ms"] =
        benchmark::Counter(uiThreadMs, benchmark::Counter::kAvgIterations); // per beacon
}

} // namespace

BENCHMARK(BM_LiveBurst1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LiveOneBeacon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
