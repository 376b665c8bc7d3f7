// Beacons per second through live reception: a server thread on 127.0.0.1 sends prebuilt
// beacons, without timestamp frames, as fast as the socket takes them; the LiveSession cuts
// them, makes a timestamp frame for each, dispatches, lists and decodes them. No recording.
#include "SynthRecording.h"
#include "intake/KissFrameCutter.h"
#include "intake/KissFrameEncoding.h"
#include "live/LiveSession.h"
#include "share/ShareService.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using velkor::Bytes;
using velkor::ByteView;

constexpr int kBeacons = 200'000;

// The beacons of a generated recording (their values move like a satellite's), repeated to
// kBeacons, as one KISS stream. distinct makes every beacon of the stream another frame (its
// last three bytes count), as beacons of a real pass are: a frame repeated within the second
// it arrives in is one frame to the outbox, which would flatter sharing.
const Bytes& BeaconStream(bool distinct = false) {
    static const std::vector<Bytes> bodies = [] {
        velkor::synth::SynthOptions options;
        options.kind0Beacons = 1000;
        options.kind1Beacons = 1000;
        options.passes = 12;
        struct Beacons {
            std::vector<Bytes> bodies;
            bool Frame(ByteView body, std::uint64_t) {
                if (velkor::synth::IsBeaconShaped(body))
                    bodies.emplace_back(body.begin(), body.end());
                return true;
            }
            bool TooLong(std::uint64_t, std::uint64_t) { return true; }
        } beacons;
        velkor::KissFrameCutter().Feed(velkor::synth::MakeRecording(options), beacons);
        return beacons.bodies;
    }();
    const auto make = [](bool differ) {
        Bytes out;
        for (int n = 0; n < kBeacons; ++n) {
            Bytes body = bodies[static_cast<std::size_t>(n) % bodies.size()];
            if (differ)
                for (std::size_t i = 0; i < 3; ++i)
                    body[body.size() - 1 - i] = static_cast<std::uint8_t>(n >> (8 * i));
            velkor::AppendKissFrame(out, body);
        }
        return out;
    };
    static const Bytes repeated = make(false);
    static const Bytes different = make(true);
    return distinct ? different : repeated;
}

// Accepts one connection on 127.0.0.1, sends the stream and closes. Gives up after 10 s
// without a client or a reader, so a failed run ends.
class BlastServer {
public:
    explicit BlastServer(const Bytes& stream) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, &stream] { Serve(stream); });
    }
    ~BlastServer() {
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }

private:
    void Serve(const Bytes& stream) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 10000) != 1)
            return;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const timeval patience{10, 0};
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        for (std::size_t sent = 0; sent < stream.size();) {
            const ssize_t wrote = ::send(client, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                break;
            sent += static_cast<std::size_t>(wrote);
        }
        ::close(client);
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// Receives the stream through a LiveSession from a BlastServer until every beacon is stored,
// with tap (when given) seeing every frame as the program's taps do. False when not every
// beacon arrived within a minute.
bool ReceiveStream(const Bytes& stream, std::function<void(ByteView)> tap = {}) {
    velkor::TelemetryStore store;
    velkor::FrameDispatcher dispatcher(store);
    velkor::LiveSession session(dispatcher);
    if (tap)
        session.SetFrameTap(std::move(tap));
    BlastServer server(stream);
    QEventLoop loop;
    QObject::connect(&session, &velkor::LiveSession::recordsArrived, [&] {
        if (session.Counts().kind0 + session.Counts().kind1 == kBeacons)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    session.Start({"127.0.0.1", server.Port()});
    loop.exec();
    session.Stop();
    return session.Counts().kind0 + session.Counts().kind1 == kBeacons;
}

// The argument: 1 when every beacon of the stream is another frame.
void BM_LiveBeacons(benchmark::State& state) {
    const Bytes& stream = BeaconStream(state.range(0) != 0);
    for (auto _ : state) {
        if (!ReceiveStream(stream))
            state.SkipWithError("not every beacon arrived within a minute");
    }
    state.SetItemsProcessed(state.iterations() * kBeacons);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_LiveBeacons)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with sharing on and the server away (nothing listens on its port): every beacon
// goes on to the outbox as well, which its own thread writes. Each beacon gets the arrival
// second as its time, so repeated beacons within a second are one frame, as in the program.
void BM_LiveBeaconsSharing(benchmark::State& state) {
    const Bytes& stream = BeaconStream(state.range(0) != 0);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velkor-bench-live-share";
    double stopSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        velkor::ShareSettings settings;
        settings.servers = {"http://127.0.0.1:9/api/telemetry/"};
        settings.callsign = "OE1XYZ";
        settings.noradId = 99123;
        settings.outboxPath = (folder / "outbox.sqlite").string();
        settings.version = "bench";
        velkor::ShareService service;
        if (!service.Start(settings).empty())
            state.SkipWithError("sharing did not start");
        state.ResumeTiming();

        const bool all = ReceiveStream(stream, [&](ByteView body) { service.AddLive(body); });
        if (!all)
            state.SkipWithError("not every beacon arrived within a minute");
        state.PauseTiming();
        // The writer's thread queues what it was handed, some of it only now: a flood's frames
        // wait for reception to pause. Not reception's time, but told beside it.
        const auto stopping = std::chrono::steady_clock::now();
        service.Stop();
        stopSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - stopping).count();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kBeacons);
    state.counters["stop_ms"] = 1000 * stopSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LiveBeaconsSharing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
