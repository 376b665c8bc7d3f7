// bench_server [CLIENTS [BEACONS [RUNS]]]: velkor24-server started afresh for each run on an
// empty archive, CLIENTS loopback clients (default 8) posting BEACONS different beacons
// (default 20000) between them as SiDS forms on kept-alive connections, each waiting for its
// 201 before the next post; the time from the first post to the last answer. Then the floor:
// the same beacons stored through the archive library alone, in transactions of CLIENTS
// beacons (what the server's transactions carry when every client waits on one) and of 500.
// Prints each run and the medians in beacons per second.
#include "BuildPaths.h"
#include "SynthRecording.h"
#include "archive/BeaconKey.h"
#include "archive/SqliteArchive.h"
#include "collector/SidsSubmission.h"
#include "collector/SubmissionBeacon.h"
#include "decode/BeaconShape.h"
#include "intake/KissFrameCutter.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace velkor;
using Clock = std::chrono::steady_clock;

// Serves as the frame sink for KissFrameCutter::Feed. Frame keeps a copy of each body that
// BeaconKindOf recognises and drops the rest. Both callbacks return true for every frame, too-long
// ones included.
struct BeaconCollector {
    std::vector<Bytes> beacons;
    bool Frame(ByteView body, std::uint64_t) {
        if (BeaconKindOf(body))
            beacons.emplace_back(body.begin(), body.end());
        return true;
    }
    bool TooLong(std::uint64_t, std::uint64_t) { return true; }
};

// Splits count into two thirds kind 0 and one third kind 1, with one pass per 500 beacons plus
// one. For 20000 that is 13334 and 6666 over 41 passes. The fixed seed makes every call yield the
// same beacons, and the result holds only those the cutter finds and BeaconKindOf accepts.
std::vector<Bytes> Beacons(int count) {
    synth::SynthOptions options;
    options.seed = 5;
    options.kind0Beacons = count - count / 3;
    options.kind1Beacons = count / 3;
    options.passes = 1 + count / 500;
    BeaconCollector collector;
    KissFrameCutter cutter;
    cutter.Feed(synth::MakeRecording(options), collector);
    return collector.beacons;
}

// Skips the body's first byte and writes each remaining byte as two uppercase digits, high half
// first. For example, {0x00, 0x5A, 0x0F} gives "5A0F". A body of one byte or none gives "".
std::string FrameHex(const Bytes& body) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 1; i < body.size(); ++i) {
        hex += kDigits[body[i] >> 4];
        hex += kDigits[body[i] & 0x0F];
    }
    return hex;
}

// Every form carries the same fixed fields, so two forms differ only in their frame.
httplib::Params Fields(const Bytes& body) {
    return {{"noradID", "99999"},      {"source", "DL0TST"},   {"timestamp", "2026-03-14T10:00:00.250Z"},
            {"frame", FrameHex(body)}, {"locator", "longLat"}, {"longitude", "12.3456E"},
            {"latitude", "45.6789N"},  {"version", "bench"}};
}

struct Server {
    pid_t id = -1;
    int port = 0;
};

// The child runs the server on port 0, so the system picks a free port and the server writes it to
// the port file; stderr is silenced. If execv fails, the child leaves with 127.
Server StartServer(const std::string& folder) {
    const std::string portFile = folder + "/port";
    const std::string archive = folder + "/team.sqlite";
    Server server;
    server.id = ::fork();
    if (server.id == 0) {
        const char* argv[] = {velkor::build::serverProgram,
                              "--archive",
                              archive.c_str(),
                              "--listen",
                              "127.0.0.1:0",
                              "--port-file",
                              portFile.c_str(),
                              nullptr};
        std::freopen("/dev/null", "w", stderr);
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    // Polls every 10 ms, at most 1000 times (about ten seconds). The read leaves port at 0 until
    // the file holds a number.
    for (int wait = 0; wait < 1000 && server.port == 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream(portFile) >> server.port;
    }
    if (server.port == 0)
        throw std::runtime_error("the server did not listen");
    return server;
}

double ServerRun(const std::vector<Bytes>& beacons, int clients) {
    char pattern[] = "/tmp/bench_server.XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const Server server = StartServer(folder);
    // Deals the beacons round-robin: beacon i goes to client i % clients, so 20000 over 8 clients
    // gives 2500 each.
    std::vector<std::vector<httplib::Params>> forms(static_cast<std::size_t>(clients));
    for (std::size_t i = 0; i < beacons.size(); ++i)
        forms[i % forms.size()].push_back(Fields(beacons[i]));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<std::size_t> created{0};
    std::vector<std::thread> threads;
    for (const auto& mine : forms) {
        threads.emplace_back([&, port = server.port] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            // Each thread makes its client before counting itself ready and then spins on go.
            // Connection setup therefore stays out of the timed span, and all clients start
            // together.
            ++ready;
            while (!go)
                std::this_thread::yield();
            for (const httplib::Params& form : mine) {
                const auto answer = client.Post("/api/telemetry/", form);
                // Counts only answers with status 201; a failed post yields no answer and adds
                // nothing.
                created += answer && answer->status == 201;
            }
        });
    }
    while (ready < clients)
        std::this_thread::yield();
    // The clock runs from releasing the clients until the last thread has joined.
    const Clock::time_point start = Clock::now();
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::kill(server.id, SIGTERM);
    int status = 0;
    ::waitpid(server.id, &status, 0);
    auto archive = SqliteArchive::Open(folder + "/team.sqlite", {false});
    // The stored count is -1 when the archive cannot be opened, which then fails the check below.
    const std::int64_t stored = archive ? (*archive)->Info()->receptions : -1;
    // Replacing the opened archive with an error value releases it before its folder is removed.
    archive = ArchiveError{};
    std::filesystem::remove_all(folder);
    // Reports a rate only when every beacon was answered 201 and stored exactly once.
    if (created != beacons.size() || stored != static_cast<std::int64_t>(beacons.size()))
        throw std::runtime_error("answered " + std::to_string(created) + ", stored " +
                                 std::to_string(stored));
    return static_cast<double>(beacons.size()) / seconds;
}

// The archive alone: the same receptions, made as the server makes them, in transactions of batch.
double FloorRun(const std::vector<Bytes>& beacons, std::size_t batch) {
    char pattern[] = "/tmp/bench_server.XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    auto archive = SqliteArchive::Open(folder + "/team.sqlite", {true});
    const std::int64_t source = (*archive)->BeginLiveSource("floor")->id;
    // Timing starts after opening the archive and creating the source. It covers parsing each
    // form, turning it into a reception, and storing it.
    const Clock::time_point start = Clock::now();
    std::vector<ArchivedBeacon> receptions;
    std::uint64_t place = 0;
    for (const Bytes& body : beacons) {
        SidsForm form;
        for (const auto& [name, value] : Fields(body))
            form.emplace(name, value);
        receptions.push_back(
            SubmissionBeacon(std::move(*ParseSidsSubmission(form, 99999).submission), 1800000000));
        // Offsets run on across batches: 0, 1, 2 … up to the last beacon.
        receptions.back().offset = place++;
        // Stores a batch when it is full or after the last beacon. With 20000 beacons, batch 8
        // makes 2500 transactions and batch 500 makes 40. With 20001 beacons and batch 500, the
        // last transaction holds one.
        if (receptions.size() == batch || place == beacons.size()) {
            if (!(*archive)->AddBatch(source, receptions, {place, 0, false}))
                throw std::runtime_error("the floor's batch failed");
            receptions.clear();
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    archive = ArchiveError{};
    std::filesystem::remove_all(folder);
    return static_cast<double>(beacons.size()) / seconds;
}

// Sorts a copy of the values. With an even count it takes the upper of the two middle values: {1,
// 2, 3, 4} gives 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// Arguments are read with atoi, so text that is not a number counts as 0.
int main(int argc, char** argv) {
    const int clients = argc > 1 ? std::atoi(argv[1]) : 8;
    const int count = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    // The beacons are made once, so every run and both floors store the same set.
    const std::vector<Bytes> beacons = Beacons(count);
    std::vector<double> server, floorSmall, floorLarge;
    // Each run measures the server first, then the floor in transactions of CLIENTS beacons, then
    // in transactions of 500.
    for (int run = 0; run < runs; ++run) {
        server.push_back(ServerRun(beacons, clients));
        floorSmall.push_back(FloorRun(beacons, static_cast<std::size_t>(clients)));
        floorLarge.push_back(FloorRun(beacons, 500));
        std::printf("run %d: server %.0f beacons/s, archive alone %.0f (transactions of %d), %.0f (of 500)\n",
                    run + 1, server.back(), floorSmall.back(), clients, floorLarge.back());
    }
    std::printf(
        "median of %d: server with %d clients %.0f beacons/s; archive alone %.0f (transactions of %d), "
        "%.0f (of 500)\n",
        runs, clients, Median(server), Median(floorSmall), clients, Median(floorLarge));
    return 0;
}
