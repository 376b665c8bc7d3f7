// velkor24-decode --listen: the real program against a KISS server on 127.0.0.1 (a port the
// system picks), ended by SIGINT as a user ends it with Ctrl-C.
#include "BuildPaths.h"
#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velkor::test {
namespace {

using namespace std::chrono_literals;

// Channel 0 warns outside 4000..4200 and alarms outside 3000..5000, so a value of 4100 raises
// nothing and 5100 raises an alarm.
constexpr const char* kLimits = "0 = warn 4000..4200, alarm 3000..5000\n";

// A socket listening on 127.0.0.1 at a port the system picks; port gets the port.
int ListeningSocket(int& port) {
    // SOCK_CLOEXEC keeps the socket out of any program started by exec.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0 from the value-initialisation above, so bind takes a port the system
    // chooses and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A failing call short-circuits the rest, so getsockname runs only on a bound, listening
    // socket.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    // sin_port is in network order.
    port = ntohs(address.sin_port);
    return fd;
}

// A KISS server: sends its bytes to the first client, then keeps the connection open until the
// client leaves or the server goes.
class LoopbackServer {
public:
    // Members are set up in declaration order (port_, fd_, stop_, thread_), so port_ and fd_ are
    // set and stop_ is false before the thread starts and reads them.
    explicit LoopbackServer(Bytes bytes)
        : fd_(ListeningSocket(port_))
        , thread_([this, bytes = std::move(bytes)] { Serve(bytes); }) {}
    // Setting stop_ ends Serve's wait loops within one 50 ms poll; joining before close keeps the
    // thread from polling a closed descriptor.
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Where() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    // True when fd has something to read within 50 ms.
    static bool Readable(int fd) {
        // The 50 ms timeout returns false on timeout or error, so the loops that call this look at
        // stop_ again at least every 50 ms.
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, 50) > 0;
    }
    void Serve(const Bytes& bytes) {
        // Waits for a pending connection with poll instead of blocking in accept, so the
        // destructor can end the wait.
        while (!stop_ && !Readable(fd_)) {
        }
        // When stop_ is already set, no connection is accepted and Serve returns at once.
        const int client = stop_ ? -1 : ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        // MSG_NOSIGNAL: a client that has already gone gives an error return instead of SIGPIPE in
        // the test process.
        [[maybe_unused]] const ssize_t sent = ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        std::array<char, 256> scrap{};
        // Leaves when stop_ is set or when the client is readable but read returns 0 (closed) or
        // fails; data the client sends is read and dropped.
        while (!stop_ && !(Readable(client) && ::read(client, scrap.data(), scrap.size()) <= 0)) {
        }
        ::close(client);
    }

    // Declared before fd_ so its default 0 is set before ListeningSocket writes the chosen port
    // into it.
    int port_ = 0;
    int fd_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
std::string RefusingEndpoint() {
    int port = 0;
    ::close(ListeningSocket(port));
    return "127.0.0.1:" + std::to_string(port);
}

// Waits (at most 5 s) until done holds, then ends the process with SIGINT.
WhileRunning InterruptWhen(std::function<bool()> done) {
    // Checks done every 50 ms, at most 100 times, then sends SIGINT whether or not done held, so a
    // run whose condition never holds still ends.
    return [done = std::move(done)](int processId) {
        for (int i = 0; i < 100 && !done(); ++i)
            std::this_thread::sleep_for(50ms);
        ::kill(processId, SIGINT);
    };
}

// The one recording in folder, or the empty text.
std::string RecordingIn(const ScratchFolder& folder) {
    // Returns an empty text unless the folder holds exactly one file, so a caller can use an empty
    // path to mean not yet.
    const std::vector<std::string> names = folder.FileNames();
    return names.size() == 1 ? folder / names.front() : std::string();
}

std::vector<nlohmann::json> JsonRows(const std::string& text) {
    // Each line is parsed on its own; a line that is not JSON makes parse throw and fails the
    // test.
    std::vector<nlohmann::json> rows;
    for (const std::string& line : Lines(text))
        rows.push_back(nlohmann::json::parse(line));
    return rows;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A timestamped kind-0 beacon, a timestamped kind-1 beacon, and a kind-0 beacon without a
// timestamp (it gets one made from the clock), whose channel 0 is at alarm level.
Bytes APass() {
    // Between them the five frames hold two timestamps and three beacons, and the last beacon has
    // no timestamp frame of its own.
    return Concat({TimestampFrame("2026-12-13 10:20:30Z"), Frame(Kind0BodyWithChannel0(4100)),
                   TimestampFrame("2026-12-13 10:20:31Z"), Frame(Kind1BodyWithChannel38(4000000000)),
                   Frame(Kind0BodyWithChannel0(5100))});
}

TEST(DecodeListen, PrintsEachRecordRecordsEveryFrameAndStopsCleanlyOnSigint) {
    ScratchFolder folder;
    ScratchFolder records;
    const std::string limits = folder.Write("limits.ini", std::string(kLimits));
    const Bytes pass = APass();
    // The server sends all of pass to the first client that connects.
    LoopbackServer server(pass);
    const ProcessResult run = RunDecoder(
        {"--listen", server.Where(), "--record", records.Path().string(), "--limits", limits, "--check"}, {},
        InterruptWhen([&] {
            // The recording holds the received frames plus the timestamp made for the third
            // beacon, so waiting for it to grow past the bytes sent waits for that made timestamp.
            const std::string path = RecordingIn(records);
            return !path.empty() && std::filesystem::file_size(path) > pass.size();
        }));

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<nlohmann::json> rows = JsonRows(run.out);
    // Live records are printed in the order they arrive, not table by table.
    ASSERT_EQ(rows.size(), 3u) << run.out;
    EXPECT_EQ(rows[0]["kind"], 0);
    // Slots are counted per kind: the two kind-0 beacons get slots 1 and 2, and the kind-1 beacon
    // gets slot 1.
    EXPECT_EQ(rows[0]["slot"], 1);
    // The timestamp frame's trailing Z is not in rx_time.
    EXPECT_EQ(rows[0]["rx_time"], "2026-12-13 10:20:30");
    EXPECT_EQ(rows[0]["values"][0], 4100);
    EXPECT_EQ(rows[0]["alarms"], nlohmann::json::array());
    EXPECT_EQ(rows[1]["kind"], 1);
    EXPECT_EQ(rows[1]["slot"], 1);
    EXPECT_EQ(rows[1]["rx_time"], "2026-12-13 10:20:31");
    EXPECT_EQ(rows[1]["values"][38], 4000000000);
    EXPECT_EQ(rows[2]["slot"], 2);
    EXPECT_EQ(rows[2]["values"][0], 5100);
    EXPECT_EQ(rows[2]["alarms"], nlohmann::json::array({0}));
    // 19 characters is the length of a time such as 2026-12-13 10:20:30.
    EXPECT_EQ(rows[2]["rx_time"].get<std::string>().size(), 19u) << "made from the clock";

    const std::string connecting = "velkor24-decode: Connecting to " + server.Where() + "...\n";
    EXPECT_TRUE(Contains(run.err, connecting)) << run.err;
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: Connected to " + server.Where())) << run.err;
    // Record 2 of kind 0 is the 5100 mV beacon; --check reports its alarm on standard error.
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: kind 0 record 2, ")) << run.err;
    EXPECT_TRUE(Contains(run.err, "PV Volt #1 (0) = 5100 mV, above 5000 mV (alarm)\n")) << run.err;
    // Frames and timestamps are counted apart: three beacon frames, two timestamps sent by the
    // server and one made from the clock.
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: received 3 frames and 3 timestamps (2 from the server, "
                                  "1 made here): 2 kind-0 beacons, 1 kind-1 beacon, 0 too long, 0 cut "
                                  "short, 0 reconnections\n"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: recorded to " + RecordingIn(records) + "\n")) << run.err;

    // The recording loads as a file, to the same records.
    const ProcessResult reload = RunDecoder({"--json", "-", "--limits", limits, RecordingIn(records)});
    EXPECT_EQ(reload.exitStatus, 0) << reload.err;
    // Loaded from a file, the kind-0 table comes before the kind-1 table, hence rows 0, 2, 1;
    // equal rows also show that the recording kept the clock-made time of the third beacon.
    EXPECT_EQ(JsonRows(reload.out), (std::vector<nlohmann::json>{rows[0], rows[2], rows[1]}));
}

// --json FILE and --listing FILE grow as the frames pass; an earlier file keeps its lines.
TEST(DecodeListen, JsonAndListingFilesAreAppendedTo) {
    ScratchFolder folder;
    // The earlier line must stay first, so four lines means the three records were appended after
    // it.
    const std::string json = folder.Write("live.json", std::string("{\"earlier\":true}\n"));
    const std::string listing = folder / "live.txt";
    LoopbackServer server(APass());
    const ProcessResult run =
        RunDecoder({"--listen", server.Where(), "--json", json, "--listing", listing}, {},
                   InterruptWhen([&] { return Lines(folder.Read("live.json")).size() == 4; }));

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Every output goes to a file, so nothing reaches standard output.
    EXPECT_EQ(run.out, "");
    const std::vector<nlohmann::json> rows = JsonRows(folder.Read("live.json"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]["earlier"], true);
    EXPECT_EQ(rows[3]["values"][0], 5100);
    EXPECT_EQ(Lines(folder.Read("live.txt")).size(), 3u) << "one line per frame but the timestamps";
}

TEST(DecodeListen, RefusedConnectionIsRetriedUntilSigint) {
    const std::string endpoint = RefusingEndpoint();
    // 1.5 s covers the first refused attempt and its announced 1 s wait before SIGINT arrives.
    const ProcessResult run = RunDecoder({"--listen", endpoint}, {}, [](int processId) {
        std::this_thread::sleep_for(1500ms);
        ::kill(processId, SIGINT);
    });

    // Ending by SIGINT gives status 0 even though no connection was ever made.
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: Waiting 1 s to reconnect to " + endpoint +
                                      " (Connection refused)\n"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: received 0 frames")) << run.err;
}

// The arguments of one wrong use and the exact standard-error text it must give.
struct UsageCase {
    std::vector<std::string> arguments;
    const char* err;
};

TEST(DecodeListen, WrongUsesAreUsageErrors) {
    // In order: a port spelled with a letter, --listen together with a recording, --csv together
    // with --listen, and --record without --listen.
    const UsageCase cases[] = {
        {{"--listen", "localhost:8o01"},
         "velkor24-decode: --listen: \"8o01\" is not a port number (1 to 65535); see --help\n"},
        {{"--listen", "localhost:8001", "pass.kss"},
         "velkor24-decode: --listen reads a modem, not a RECORDING: give one or the other; see --help\n"},
        {{"--listen", "localhost:8001", "--csv", "-"},
         "velkor24-decode: --csv is for recordings; it cannot be used with --listen; see --help\n"},
        {{"--record", "x", "pass.kss"}, "velkor24-decode: --record needs --listen; see --help\n"},
    };
    for (const UsageCase& c : cases) {
        const ProcessResult run = RunDecoder(c.arguments);
        // Usage errors exit with 2; the expected text is streamed so a failure names its case.
        EXPECT_EQ(run.exitStatus, 2) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace velkor::test

namespace velkor::test {
namespace {

// --archive: every beacon in the archive as a reception of the run's live source, stored by
// the end of the run at the latest; the summary tells what was stored.
TEST(DecodeListen, ArchiveStoresEveryBeaconAsAReceptionOfTheLiveSource) {
    ScratchFolder folder;
    ScratchFolder records;
    // The test does not make store, so the decoder must create the folder for the archive to open
    // below.
    const std::string archive = folder / "store/archive.sqlite";
    const Bytes pass = APass();
    LoopbackServer server(pass);
    const ProcessResult run =
        RunDecoder({"--listen", server.Where(), "--record", records.Path().string(), "--archive", archive},
                   {}, InterruptWhen([&] {
                       const std::string path = RecordingIn(records);
                       return !path.empty() && std::filesystem::file_size(path) > pass.size();
                   }));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(
        Contains(run.err, "velkor24-decode: archived to " + archive + ": 3 new beacons, 0 duplicates\n"))
        << run.err;

    // SQLiteCpp opens read-only by default, so reading the archive here does not change it.
    SQLite::Database db(archive);
    // The second column is 1 only when both size and digest are NULL, which is the case for a live
    // source.
    SQLite::Statement sources(db, "SELECT name, size IS NULL AND digest IS NULL, complete FROM source");
    ASSERT_TRUE(sources.executeStep());
    // Only the endpoint and the first two characters of the start time are checked, so the test
    // does not depend on the clock.
    EXPECT_EQ(sources.getColumn(0).getString().rfind("live " + server.Where() + " from 20", 0), 0u)
        << sources.getColumn(0).getString();
    EXPECT_EQ(sources.getColumn(1).getInt(), 1);
    EXPECT_EQ(sources.getColumn(2).getInt(), 1) << "marked complete at the end of the run";
    // Exactly one source row: the whole run is one live source.
    EXPECT_FALSE(sources.executeStep());
    // Offsets 1, 3 and 5 put each beacon after a timestamp frame, the third after the one made for
    // it, as in the recording.
    SQLite::Statement receptions(db, "SELECT byte_offset, rx_time FROM reception ORDER BY byte_offset");
    std::vector<std::string> rows;
    while (receptions.executeStep())
        rows.push_back(receptions.getColumn(0).getString() + " " + receptions.getColumn(1).getString());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "1 2026-12-13 10:20:30");
    EXPECT_EQ(rows[1], "3 2026-12-13 10:20:31");
    // Only the offset is checked, since this reception time comes from the clock.
    EXPECT_EQ(rows[2].substr(0, 2), "5 ") << "after the timestamp made for it";
}

TEST(DecodeListen, ArchiveThatIsNoArchiveIsToldAndReceptionGoesOn) {
    ScratchFolder folder;
    // A text file under a database name: opening it as an archive must fail.
    const std::string archive =
        folder.Write("notes.sqlite", std::string("not a database at all, just text\n"));
    LoopbackServer server(APass());
    const ProcessResult run =
        RunDecoder({"--listen", server.Where(), "--archive", archive}, {}, InterruptWhen([] {
                       std::this_thread::sleep_for(1s);
                       return true;
                   }));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // All three records still reach standard output although the archive could not be used.
    EXPECT_EQ(Lines(run.out).size(), 3u) << run.out;
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: archive: " + archive)) << run.err;
    EXPECT_TRUE(Contains(run.err, "; reception goes on\n")) << run.err;
    EXPECT_TRUE(
        Contains(run.err, "archived to " + archive + ": 0 new beacons, 0 duplicates, 3 beacons not stored"))
        << run.err;
    // The file keeps its bytes: the failed archive was not written over.
    EXPECT_EQ(folder.Read("notes.sqlite"), "not a database at all, just text\n");
}

TEST(DecodeListen, ArchiveNeedsListen) {
    ScratchFolder folder;
    // Exit status 2 marks a usage error, given before anything is decoded.
    const ProcessResult run = RunDecoder({"--archive", folder / "a.sqlite", folder.Write("a.kss", APass())});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(Contains(run.err, "--archive needs --listen")) << run.err;
}

} // namespace
} // namespace velkor::test

namespace velkor::test {
namespace {

// The name of the day recording of the UTC day days from now.
std::string DayRecordingName(int days) {
    // Adds whole days in seconds before converting to UTC; for example days = 1 gives tomorrow's
    // UTC date.
    const std::time_t now = std::time(nullptr) + days * 86400;
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    std::array<char, 32> name{};
    // The name, such as velkor24-2026-12-13.kss, has 23 characters plus the terminating NUL and
    // fits in 32.
    std::strftime(name.data(), name.size(), "velkor24-%Y-%m-%d.kss", &utc);
    return name.data();
}

struct ListenRefusalCase {
    std::string title;
    // After --listen, run in a folder of archive.sqlite, lim.ini, notes.txt, a folder rec
    // holding today's day recording, the link day.json to it and the link next.json to
    // tomorrow's, which is not there yet.
    std::vector<std::string> arguments;
    std::string err; // "@" and "&" stand for the names of today's and tomorrow's recordings
};

// Parameterised by the refusal cases listed below.
class DecodeListenRefuses : public ::testing::TestWithParam<ListenRefusalCase> {};

TEST_P(DecodeListenRefuses, BeforeAnythingIsReceivedOrWritten) {
    ScratchFolder folder;
    // Not a real database; only its bytes matter, since before() compares them after the run.
    folder.Write("archive.sqlite", std::string("an archive's bytes"));
    folder.Write("lim.ini", std::string(kLimits));
    folder.Write("notes.txt", std::string("notes\n"));
    std::filesystem::create_directory(folder.Path() / "rec");
    const std::string day = DayRecordingName(0);
    const std::string next = DayRecordingName(1);
    // Today's day recording exists with one frame, so day.json links to a real file.
    folder.Write("rec/" + day, Frame(Kind0BodyWithChannel0(1)));
    std::filesystem::create_symlink("rec/" + day, folder.Path() / "day.json");
    // Tomorrow's recording is not there, so next.json is a dangling link.
    std::filesystem::create_symlink("rec/" + next, folder.Path() / "next.json");
    // Snapshots every name with its contents, plus whether tomorrow's recording now exists, so any
    // file written or created shows as a difference.
    const auto before = [&] {
        std::vector<std::string> contents;
        for (const std::string& name : folder.FileNames())
            contents.push_back(name + ":" +
                               (name == "rec"         ? folder.Read("rec/" + day)
                                : name == "next.json" ? std::string()
                                                      : folder.Read(name)));
        contents.push_back(std::filesystem::exists(folder.Path() / "rec" / next) ? "made" : "not made");
        return contents;
    };
    const std::vector<std::string> earlier = before();

    // Nothing listens on this endpoint, so the test does not depend on a server; the refusal must
    // come before any connection is tried.
    std::vector<std::string> arguments{"--listen", RefusingEndpoint()};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    // The run starts in the folder, so relative names such as ./lim.ini and rec resolve there.
    const ProcessResult run = RunDecoder(arguments, {folder.Path().string(), std::nullopt});

    EXPECT_EQ(run.exitStatus, 2);
    // Puts the two day-recording names in place of @ and & in the expected text.
    EXPECT_EQ(run.err, std::regex_replace(std::regex_replace(GetParam().err, std::regex("@"), day),
                                          std::regex("&"), next));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(before(), earlier) << "no file touched, none added";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeListenRefuses,
    ::testing::Values(
        ListenRefusalCase{"json_is_the_archive",
                          {"--json", "archive.sqlite", "--archive", "archive.sqlite"},
                          "velkor24-decode: output archive.sqlite (--json) is the archive archive.sqlite; "
                          "nothing was written\n"},
        ListenRefusalCase{"listing_is_the_write_ahead_log",
                          {"--listing", "./archive.sqlite-wal", "--archive", "archive.sqlite"},
                          "velkor24-decode: output ./archive.sqlite-wal (--listing) is the archive's journal "
                          "archive.sqlite-wal; nothing was written\n"},
        ListenRefusalCase{"json_links_to_the_day_recording",
                          {"--json", "day.json", "--record", "rec"},
                          "velkor24-decode: output day.json (--json) is the day recording rec/@; nothing "
                          "was written\n"},
        ListenRefusalCase{"listing_links_to_tomorrows_recording",
                          {"--listing", "next.json", "--record", "rec"},
                          "velkor24-decode: output next.json (--listing) is the day recording rec/&; "
                          "nothing was written\n"},
        ListenRefusalCase{"json_is_the_limits_file",
                          {"--json", "lim.ini", "--limits", "./lim.ini"},
                          "velkor24-decode: output lim.ini (--json) is the limits file ./lim.ini; nothing "
                          "was written\n"},
        ListenRefusalCase{"record_names_a_file",
                          {"--record", "notes.txt"},
                          "velkor24-decode: --record notes.txt: not a folder; nothing was written\n"}),
    [](const auto& info) { return info.param.title; });

// The JSON lines go to a reader that leaves after 10 bytes: the run ends by itself, says
// nothing of the closed pipe, and closes as on Ctrl-C with exit status 1 (an output could not
// be written). timeout stops a run that would not end (status 124).
TEST(DecodeListen, ReaderOfStandardOutputGoneEndsTheRunQuietly) {
    // 2000 copies of one beacon make far more output than the reader takes.
    const Bytes beacon = Frame(Kind0BodyWithChannel0(4100));
    Bytes pass;
    for (int i = 0; i < 2000; ++i) // JSON lines far beyond what a pipe holds
        pass.insert(pass.end(), beacon.begin(), beacon.end());
    LoopbackServer server(pass);

    // $0 and $1 take the decoder path and endpoint; timeout sends SIGINT after 20 s, head exits
    // after 10 bytes, and PIPESTATUS[0], the status of the timeout command, goes to standard error
    // as its last line.
    const ProcessResult run = RunProcess(
        "/bin/bash",
        {"-c", "timeout -s INT 20 \"$0\" --listen \"$1\" | head -c 10; echo \"${PIPESTATUS[0]}\" >&2",
         velkor::build::decodeProgram, server.Where()});

    EXPECT_EQ(run.out.size(), 10u);
    ASSERT_FALSE(Lines(run.err).empty());
    // 1 rather than timeout's 124: the decoder ended by itself.
    EXPECT_EQ(Lines(run.err).back(), "1") << run.err;
    EXPECT_FALSE(Contains(run.err, "cannot write")) << run.err;
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: received ")) << run.err;
}

} // namespace
} // namespace velkor::test
