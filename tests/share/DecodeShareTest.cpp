// velkor24-decode --share, --share-status and --outbox run as processes against SiDS test
// servers on 127.0.0.1: exit statuses, messages, the outbox's refusals, live sharing ended by
// SIGTERM, and a decoder killed while its backlog drains.
#include "LiveTestSupport.h"
#include "ProcessRunner.h"
#include "ScratchDir.h"
#include "ShareTestSupport.h"
#include "SidsTestServer.h"
#include "share/Outbox.h"
#include "share/OutboxSendLock.h"
#include "share/ShareService.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace velkor::test {
namespace {

std::vector<std::string> ShareArguments(const std::string& url, const std::string& outbox) {
    return {"--share",         url,       "--station", "OE1XYZ-7", "--location",
            "48.2082,16.3738", "--norad", "99123",     "--outbox", outbox};
}

std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Frames the outbox marks sent, read as another program would while the decoder runs.
int SentIn(const std::string& outbox) {
    try {
        SQLite::Database db(outbox, SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT count(*) FROM delivery WHERE state = 1").getInt();
    } catch (const std::exception&) {
        return -1;
    }
}

std::string Line(const std::string& text) {
    return "velkor24-decode: " + text + "\n";
}

// What a run says when another program sends from its outbox.
std::string OtherSenderLine(const std::string& outbox) {
    return Line("another program is sending from the outbox " + outbox +
                "; the beacons queued here go out with its sending, and this program sends once it ends");
}

struct ExitCase {
    std::string name;
    int status; // the server's answer to every request; 0: no server at all
    int exitStatus;
    std::string countsLine; // after "shared with URL: "
};

void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeShareExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(DecodeShareExit, SaysWhetherEveryBeaconOfTheRunWasAccepted) {
    const ExitCase& c = GetParam();
    ScratchDir scratch;
    const std::string recording = scratch.Write("pass.kss", RecordingOfBeacons(3, kMorningMs));
    std::unique_ptr<SidsTestServer> server;
    std::string url = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/api/telemetry/";
    if (c.status != 0) {
        server = std::make_unique<SidsTestServer>([status = c.status](std::size_t, const SidsRequest&) {
            return ScriptedAnswer{status, "", "", false};
        });
        url = server->Url();
    }
    const std::string outbox = scratch.File("outbox.sqlite");
    const ProcessResult result =
        RunDecoder(With(ShareArguments(url, outbox), {"--share-wait", "1", recording}));

    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(Line("queued 3 beacons of the recordings")), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(Line("shared with " + url + ": " + c.countsLine)), std::string::npos)
        << result.err;
    const bool queued = c.status == 0;
    EXPECT_EQ(result.err.find("stay in the outbox " + outbox + " for the next run") != std::string::npos,
              queued);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeShareExit,
    ::testing::Values(ExitCase{"Accepted", 201, 0, "3 sent, 0 rejected, 0 still queued, 0 dropped"},
                      ExitCase{"Rejected", 400, 1, "0 sent, 3 rejected, 0 still queued, 0 dropped"},
                      ExitCase{"ServerAway", 0, 1, "0 sent, 0 rejected, 3 still queued, 0 dropped"}),
    [](const auto& info) { return info.param.name; });

// A recording shared twice is sent once: the second run finds its beacons sent and ends at
// once with 0; --share-status tells what the outbox holds.
TEST(DecodeShare, SecondRunFindsItsBeaconsSentAndStatusTellsIt) {
    ScratchDir scratch;
    SidsTestServer server([](std::size_t index, const SidsRequest&) {
        return index == 0 ? ScriptedAnswer{400, "frame\nrefused", "", false} : ScriptedAnswer{};
    });
    const std::string recording = scratch.Write("pass.kss", RecordingOfBeacons(4, kMorningMs));
    const std::string outbox = scratch.File("outbox.sqlite");
    const ProcessResult first = RunDecoder(With(ShareArguments(server.Url(), outbox), {recording}));
    EXPECT_EQ(first.exitStatus, 1) << first.err;
    EXPECT_NE(first.err.find(Line(server.Url() + " rejected a frame: HTTP 400: frame refused")),
              std::string::npos)
        << first.err;

    // The first beacon is left out: the other three were accepted before.
    const std::string again = scratch.Write(
        "again.kss", KissStream({MsTimestamp(kMorningMs + 1000), Beacon(RecordKind::Kind1, 1),
                                 MsTimestamp(kMorningMs + 2000), Beacon(RecordKind::Kind0, 2)}));
    const ProcessResult second = RunDecoder(With(ShareArguments(server.Url(), outbox), {again}));
    EXPECT_EQ(second.exitStatus, 0) << second.err;
    EXPECT_EQ(server.Count(), 4u);

    const ProcessResult status = RunDecoder({"--share-status", "--outbox", outbox});
    EXPECT_EQ(status.exitStatus, 0) << status.err;
    EXPECT_EQ(status.out, "outbox " + outbox + "\n" + server.Url() +
                              "\n  queued 0\n  sent 3\n  rejected 1 (the last: HTTP 400: frame refused)\n"
                              "  dropped 0\n");
}

// A run of recordings while another program sends from the outbox (the window, say): the
// run queues its beacons and leaves the sending to that program, which sends them.
TEST(DecodeShare, LeavesTheSendingToTheProgramThatHoldsTheOutbox) {
    ScratchDir scratch;
    SidsTestServer server;
    const std::string recording = scratch.Write("pass.kss", RecordingOfBeacons(3, kMorningMs));
    const std::string outbox = scratch.File("outbox.sqlite");
    ShareService window;
    ASSERT_TRUE(window.Start(StationSettings({server.Url()}, outbox)).empty());
    ASSERT_TRUE(window.Sending());

    const ProcessResult run =
        RunDecoder(With(ShareArguments(server.Url(), outbox), {"--share-wait", "1", recording}));
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.err.find(OtherSenderLine(outbox)), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(Line("beacons still queued stay in the outbox " + outbox +
                                " for the other program that sends from it")),
              std::string::npos)
        << run.err;
    EXPECT_EQ(server.Count(), 0u);
    EXPECT_TRUE(Await([&] { return server.Count() == 3; }, 10000)) << "the holder sends what the run queued";
}

TEST(DecodeShare, StatusOfAnOutboxThatIsNotThere) {
    ScratchDir scratch;
    const ProcessResult status = RunDecoder({"--share-status", "--outbox", scratch.File("none.sqlite")});
    EXPECT_EQ(status.exitStatus, 1);
    EXPECT_EQ(status.err, Line(scratch.File("none.sqlite") + ": there is no outbox there yet"));
    EXPECT_FALSE(std::filesystem::exists(scratch.File("none.sqlite")));
}

struct UsageCase {
    std::string name;
    std::vector<std::string> arguments; // RECORDING stands for a recording
    std::string problem;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeShareUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(DecodeShareUsage, IsRefusedWithOneLine) {
    ScratchDir scratch;
    const std::string recording = scratch.Write("pass.kss", RecordingOfBeacons(1, kMorningMs));
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments)
        if (argument == "RECORDING")
            argument = recording;
    const ProcessResult result = RunDecoder(arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, Line(GetParam().problem + "; see --help"));
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"pass.kss"}) << "no outbox made";
}

const std::string kUrl = "https://db.example/api/telemetry/";

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeShareUsage,
    ::testing::Values(
        UsageCase{"NoStation",
                  {"--share", kUrl, "--location", "1,2", "--norad", "5", "RECORDING"},
                  "--share needs --station CALLSIGN"},
        UsageCase{"NoNorad",
                  {"--share", kUrl, "--station", "OE1XYZ", "--location", "1,2", "RECORDING"},
                  "--share needs --norad ID"},
        UsageCase{"StationWithoutShare", {"--station", "OE1XYZ", "RECORDING"}, "--station needs --share"},
        UsageCase{"OutboxWithoutShare",
                  {"--outbox", "o.sqlite", "RECORDING"},
                  "--outbox needs --share or --share-status"},
        UsageCase{"StatusWithRecording",
                  {"--share-status", "RECORDING"},
                  "--share-status only prints the outbox's state: give it alone, or with --outbox"},
        UsageCase{"LocationOneNumber",
                  {"--share", kUrl, "--station", "OE1XYZ", "--location", "48.2", "--norad", "5", "RECORDING"},
                  "--location must be LAT,LON in degrees, north and east positive, not \"48.2\""},
        UsageCase{
            "LatitudeBeyondThePole",
            {"--share", kUrl, "--station", "OE1XYZ", "--location", "90.5,2", "--norad", "5", "RECORDING"},
            "the latitude must lie from -90 to 90 degrees, not 90.5"},
        UsageCase{
            "LongitudeBeyond",
            {"--share", kUrl, "--station", "OE1XYZ", "--location", "1,-181", "--norad", "5", "RECORDING"},
            "the longitude must lie from -180 to 180 degrees, not -181"},
        UsageCase{"NoradZero",
                  {"--share", kUrl, "--station", "OE1XYZ", "--location", "1,2", "--norad", "0", "RECORDING"},
                  "the NORAD ID must be a number from 1 to 99999, not 0"},
        UsageCase{
            "NoradText",
            {"--share", kUrl, "--station", "OE1XYZ", "--location", "1,2", "--norad", "ISS", "RECORDING"},
            "the NORAD ID must be a number from 1 to 99999, not \"ISS\""},
        UsageCase{"CallsignWithBlank",
                  {"--share", kUrl, "--station", "OE1 XYZ", "--location", "1,2", "--norad", "5", "RECORDING"},
                  "the callsign may hold printable ASCII characters only, no blanks"},
        UsageCase{"CallsignTooLong",
                  {"--share", kUrl, "--station", "ABCDEFGHIJKLMNOPQRSTU", "--location", "1,2", "--norad", "5",
                   "RECORDING"},
                  "the callsign \"ABCDEFGHIJKLMNOPQRST...\" is longer than 20 characters"},
        UsageCase{"NotHttp",
                  {"--share", "ftp://bob:pw@db.example/", "--station", "OE1XYZ", "--location", "1,2",
                   "--norad", "5", "RECORDING"},
                  "the server URL ftp://db.example/ must start with http:// or https://"},
        UsageCase{"WaitWithListen",
                  {"--listen", "127.0.0.1:8001", "--share", kUrl, "--station", "OE1XYZ", "--location", "1,2",
                   "--norad", "5", "--share-wait", "3"},
                  "--share-wait is for recordings; a --listen run shares until it is stopped"}),
    [](const auto& info) { return info.param.name; });

// The outbox is a file the run writes: it may not be a recording or the archive, nor a FIFO,
// and no output may be the outbox.
TEST(DecodeShareOutbox, IsRefusedWhereItWouldHarmAFileOrHang) {
    ScratchDir scratch;
    const Bytes content = RecordingOfBeacons(2, kMorningMs);
    const std::string recording = scratch.Write("pass.kss", content);
    const std::string fifo = scratch.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string outbox = scratch.File("outbox.sqlite");
    const std::map<std::string, std::pair<std::vector<std::string>, std::string>> cases{
        {"recording",
         {With(ShareArguments(kUrl, recording), {recording}),
          "output " + recording + " (--outbox) is the recording " + recording}},
        {"fifo",
         {With(ShareArguments(kUrl, fifo), {recording}),
          "outbox " + fifo + ": is a FIFO, not an outbox file; left as it is"}},
        {"json",
         {With(ShareArguments(kUrl, outbox), {"--json", outbox, recording}),
          "output " + outbox + " (--json) is the outbox " + outbox}},
    };
    for (const auto& [name, c] : cases) {
        const ProcessResult result = RunDecoder(c.first);
        EXPECT_EQ(result.exitStatus, 2) << name;
        EXPECT_EQ(result.err, Line(c.second + "; nothing was written")) << name;
    }
    EXPECT_EQ(scratch.Read(recording), std::string(content.begin(), content.end()));
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"fifo", "pass.kss"}));
}

// The decoder listening to a scripted modem, its rows into a file, sharing with a SiDS
// test server through an outbox of the test's own.
class DecodeShareListen : public testing::Test {
protected:
    std::vector<std::string> Arguments() const {
        return With(
            {"--listen", "127.0.0.1:" + std::to_string(modem.Port()), "--json", scratch.File("rows.jsonl")},
            ShareArguments(server.Url(), outbox));
    }

    ScratchDir scratch;
    SidsTestServer server;
    ScriptServer modem;
    const std::string outbox = scratch.File("outbox.sqlite");
};

// --listen --share: beacons are shared as they arrive, with the times of their timestamp
// frames; SIGTERM ends the run with 0 and the summary.
TEST_F(DecodeShareListen, SharesWhatArrivesUntilSigterm) {
    const ProcessResult result = RunDecoder(Arguments(), {}, [&](int processId) {
        QTcpSocket* client = modem.NextClient(10000);
        ASSERT_NE(client, nullptr);
        Send(*client, KissStream({MsTimestamp(kMorningMs), Beacon(RecordKind::Kind0, 1), OtherStationFrame(),
                                  MsTimestamp(kMorningMs + 9000), Beacon(RecordKind::Kind1, 2)}));
        // Ended once the outbox knows both answers.
        EXPECT_TRUE(Await([&] { return server.Count() == 2 && SentIn(outbox) == 2; }, 10000));
        ::kill(processId, SIGTERM);
        Await([] { return false; }, 200); // the modem's socket sees the end
    });
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find(
                  Line("shared with " + server.Url() + ": 2 sent, 0 rejected, 0 still queued, 0 dropped")),
              std::string::npos)
        << result.err;
    const std::vector<SidsRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Field("timestamp"), "2026-12-13T10:20:30.750Z");
    EXPECT_EQ(requests[0].Field("frame"), FrameField(Beacon(RecordKind::Kind0, 1)));
    EXPECT_EQ(requests[1].Field("timestamp"), "2026-12-13T10:20:39.750Z");
    EXPECT_TRUE(std::filesystem::exists(outbox)) << "the outbox is kept";
}

// A run of recordings beside a listening decoder on the same outbox: the listening one sends
// the run's beacons, and the run learns from the outbox that they were accepted.
TEST_F(DecodeShareListen, RecordingsRunLearnsWhatTheListeningOneSentForIt) {
    const std::string recording = scratch.Write("pass.kss", RecordingOfBeacons(3, kMorningMs));
    ProcessResult recordings;
    const ProcessResult listening = RunDecoder(Arguments(), {}, [&](int processId) {
        ASSERT_TRUE(Await(
            [&] { return OutboxSendLock::TryTake(outbox).outcome == OutboxSendLock::Outcome::HeldElsewhere; },
            10000))
            << "the listening decoder holds the outbox";
        recordings =
            RunDecoder(With(ShareArguments(server.Url(), outbox), {"--share-wait", "20", recording}));
        ::kill(processId, SIGTERM);
    });
    EXPECT_EQ(recordings.exitStatus, 0) << recordings.err;
    EXPECT_NE(recordings.err.find(OtherSenderLine(outbox)), std::string::npos) << recordings.err;
    EXPECT_EQ(listening.exitStatus, 0) << listening.err;
    EXPECT_EQ(server.Count(), 3u);
}

// A beacon after a timestamp frame of the server's whose time cannot be read is not shared,
// and the summary counts it: the count comes back from the outbox's own thread.
TEST_F(DecodeShareListen, BeaconWithoutReadableTimeIsCountedInTheSummary) {
    const ProcessResult result = RunDecoder(Arguments(), {}, [&](int processId) {
        QTcpSocket* client = modem.NextClient(10000);
        ASSERT_NE(client, nullptr);
        // Live reception makes a timestamp frame for a frame without one, not for one after
        // the server's own.
        Send(*client, KissStream({TextTimestamp("sometime today"), Beacon(RecordKind::Kind0, 1),
                                  MsTimestamp(kMorningMs), Beacon(RecordKind::Kind1, 2)}));
        EXPECT_TRUE(Await([&] { return server.Count() == 1 && SentIn(outbox) == 1; }, 10000));
        ::kill(processId, SIGTERM);
        Await([] { return false; }, 200);
    });
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find(
                  Line("shared with " + server.Url() + ": 1 sent, 0 rejected, 0 still queued, 0 dropped")),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(Line("1 beacon without a reception time not shared")), std::string::npos)
        << result.err;
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Field("frame"), FrameField(Beacon(RecordKind::Kind1, 2)));
}

// kill -9 while a backlog of 5000 frames drains, then a second run: every frame arrives, a
// frame arrives twice only if it was on its way when the decoder died, and the outbox is whole.
TEST(DecodeShareKill, KilledWhileDrainingLosesNothing) {
    constexpr std::uint32_t kFrames = 5000;
    ScratchDir scratch;
    SidsTestServer server;
    const std::string recording = scratch.Write("backlog.kss", RecordingOfBeacons(kFrames, kMorningMs));
    const std::string outbox = scratch.File("outbox.sqlite");
    const std::vector<std::string> arguments = With(ShareArguments(server.Url(), outbox), {recording});

    const ProcessResult killed = RunDecoder(arguments, {}, [&](int processId) {
        for (int waited = 0; server.Count() < kFrames / 3 && waited < 60000; waited += 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::kill(processId, SIGKILL);
    });
    ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
    const std::size_t beforeRestart = server.Count();
    ASSERT_LT(beforeRestart, kFrames) << "the backlog was drained before the kill";

    const ProcessResult second = RunDecoder(arguments);
    EXPECT_EQ(second.exitStatus, 0) << second.err;

    std::map<std::string, int> seen;
    for (const SidsRequest& request : server.Requests())
        ++seen[request.Field("frame") + request.Field("timestamp")];
    EXPECT_EQ(seen.size(), kFrames) << "every frame arrived";
    const std::size_t duplicates = server.Count() - seen.size();
    EXPECT_LE(duplicates, 4u) << "only the requests on their way (at most 4) go twice";
    RecordProperty("sent_before_kill", std::to_string(beforeRestart));
    RecordProperty("duplicates", std::to_string(duplicates));

    SQLite::Database db(outbox, SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM frame").getInt(), static_cast<int>(kFrames));
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM delivery WHERE state = 1").getInt(),
              static_cast<int>(kFrames));
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM delivery WHERE state <> 1").getInt(), 0);
}

} // namespace
} // namespace velkor::test
