// Live reception's frames into the outbox through the service: which beacons the outbox's
// own thread queues and with what time, the counts that come back from it, sessions, a stop
// that queues everything handed over, and the thread's priority.
#include "LiveTestSupport.h"
#include "ScratchDir.h"
#include "ShareTestSupport.h"
#include "SidsTestServer.h"
#include "share/Outbox.h"
#include "share/ShareService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velkor::test {
namespace {

// A server that is away: what is queued stays queued, to be read back from the outbox.
std::string AwayServer() {
    return "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/api/telemetry/";
}

std::vector<OutboxEntry> QueuedIn(const std::string& outbox, const std::string& server) {
    auto opened = Outbox::OpenExisting(outbox);
    EXPECT_TRUE(opened) << opened.Error();
    if (!opened)
        return {};
    auto due = (*opened)->NextDue(server, 100000);
    EXPECT_TRUE(due) << due.Error();
    return due ? *due : std::vector<OutboxEntry>{};
}

// One step of a live run: a frame received, another session beginning, or the end of a turn
// of the event loop (the frames so far are handed over to the outbox's thread).
struct Step {
    enum class What { Frame, Session, Turn } what = What::Frame;
    Bytes body;
};

Step Frame(Bytes body) {
    return {Step::What::Frame, std::move(body)};
}
const Step kSession{Step::What::Session, {}};
const Step kTurn{Step::What::Turn, {}};

struct Queued {
    Bytes body;
    std::int64_t receptionMs;
};

struct FeedCase {
    std::string name;
    std::vector<Step> steps;
    std::vector<Queued> queued; // in the outbox, in the order queued
    ShareFeedCounts counts;     // of the last session
};

void PrintTo(const FeedCase& c, std::ostream* out) {
    *out << c.name;
}

class ShareLiveFeed : public ::testing::TestWithParam<FeedCase> {};

TEST_P(ShareLiveFeed, QueuesEachBeaconWithTheTimeBeforeIt) {
    const FeedCase& c = GetParam();
    ScratchDir scratch;
    const std::string server = AwayServer();
    const ShareSettings settings = StationSettings({server}, scratch.File("outbox.sqlite"));
    ShareService service;
    ASSERT_TRUE(service.Start(settings).empty());
    for (const Step& step : c.steps) {
        if (step.what == Step::What::Frame)
            service.AddLive(step.body);
        else if (step.what == Step::What::Session)
            service.BeginLiveFeed();
        else
            QCoreApplication::processEvents();
    }
    service.Stop();

    const std::vector<OutboxEntry> entries = QueuedIn(settings.outboxPath, server);
    ASSERT_EQ(entries.size(), c.queued.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].body, c.queued[i].body) << "frame " << i;
        EXPECT_EQ(entries[i].receptionMs, c.queued[i].receptionMs) << "frame " << i;
        EXPECT_TRUE(entries[i].live) << "frame " << i;
    }
    EXPECT_EQ(service.LiveFeedCounts().beacons, c.counts.beacons);
    EXPECT_EQ(service.LiveFeedCounts().withoutTime, c.counts.withoutTime);
}

const Bytes kA = Beacon(RecordKind::Kind0, 1);
const Bytes kB = Beacon(RecordKind::Kind1, 2);
constexpr std::int64_t kNextSecondMs = kMorningMs + 1000;

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLiveFeed,
    ::testing::Values(FeedCase{"TimestampsAndOtherStations",
                               {Frame(MsTimestamp(kMorningMs)), Frame(kA), Frame(OtherStationFrame()),
                                Frame(MsTimestamp(kNextSecondMs)), Frame(kB)},
                               {{kA, kMorningMs}, {kB, kNextSecondMs}},
                               {2, 0}},
                      // The time of a timestamp frame goes on over the hand-overs of later turns.
                      FeedCase{"TimeGoesOnOverTurns",
                               {Frame(MsTimestamp(kMorningMs)), kTurn, Frame(kA), kTurn, kTurn, Frame(kB)},
                               {{kA, kMorningMs}, {kB, kMorningMs}},
                               {2, 0}},
                      FeedCase{"BeaconsWithoutTimeCountedNotQueued",
                               {Frame(kA), Frame(MsTimestamp(kMorningMs)), Frame(kB),
                                Frame(TextTimestamp("no time at all")), kTurn, Frame(kA)},
                               {{kB, kMorningMs}},
                               {3, 2}},
                      // A modem that hands a frame on twice within its second; once more in the next.
                      FeedCase{"RepeatWithinItsSecondQueuedOnce",
                               {Frame(TextTimestamp("2026-12-13 10:20:30Z")), Frame(kA),
                                Frame(TextTimestamp("2026-12-13 10:20:30Z")), kTurn, Frame(kA),
                                Frame(TextTimestamp("2026-12-13 10:20:31Z")), Frame(kA)},
                               {{kA, kMorningMs - 750}, {kA, kMorningMs + 250}},
                               {3, 0}},
                      // Another session starts without the time of the last one, and counts afresh.
                      FeedCase{"SessionForgetsTheTimeBefore",
                               {Frame(MsTimestamp(kMorningMs)), Frame(kA), kTurn, kSession, Frame(kB),
                                Frame(MsTimestamp(kNextSecondMs)), Frame(kB)},
                               {{kA, kMorningMs}, {kB, kNextSecondMs}},
                               {2, 1}},
                      FeedCase{"SessionInTheSameTurn",
                               {Frame(MsTimestamp(kMorningMs)), Frame(kA), kSession, Frame(kA), kSession},
                               {{kA, kMorningMs}},
                               {0, 0}},
                      FeedCase{"NothingButTimestamps",
                               {Frame(MsTimestamp(kMorningMs)), kTurn, Frame(MsTimestamp(kNextSecondMs))},
                               {},
                               {0, 0}}),
    [](const auto& info) { return info.param.name; });

// Frames handed over are in the outbox once sharing stops or the service goes, however far
// behind the outbox's thread was: it runs at the lowest priority and may not have run at all.
class ShareLiveStop : public ::testing::TestWithParam<bool> {};

TEST_P(ShareLiveStop, QueuesEverythingHandedOver) {
    const bool destroy = GetParam();
    constexpr std::uint32_t kBeacons = 5000;
    ScratchDir scratch;
    const std::string server = AwayServer();
    const ShareSettings settings = StationSettings({server}, scratch.File("outbox.sqlite"));
    auto service = std::make_unique<ShareService>();
    ASSERT_TRUE(service->Start(settings).empty());
    for (std::uint32_t i = 0; i < kBeacons; ++i) {
        service->AddLive(MsTimestamp(kMorningMs + i));
        service->AddLive(Beacon(RecordKind::Kind0, i));
        if (i == kBeacons / 2)
            QCoreApplication::processEvents(); // half of them handed over by the turn's end
    }
    if (destroy) {
        service.reset();
    } else {
        service->Stop();
        EXPECT_EQ(service->LiveFeedCounts().beacons, kBeacons);
    }

    const std::vector<OutboxEntry> entries = QueuedIn(settings.outboxPath, server);
    ASSERT_EQ(entries.size(), kBeacons);
    EXPECT_EQ(entries.front().body, Beacon(RecordKind::Kind0, 0));
    EXPECT_EQ(entries.back().body, Beacon(RecordKind::Kind0, kBeacons - 1));
    EXPECT_EQ(entries.back().receptionMs, kMorningMs + kBeacons - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShareLiveStop, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Destroyed" : "Stopped"; });

// Frames that hold nothing to share still wait for the outbox's thread; once it has taken
// them the service says so, and a caller that waits to rest can.
TEST(ShareLiveDrain, FramesWithoutBeaconsLandAndTell) {
    ScratchDir scratch;
    ShareService service;
    ASSERT_TRUE(service.Start(StationSettings({AwayServer()}, scratch.File("outbox.sqlite"))).empty());
    ASSERT_TRUE(Await([&] { return service.Drained(); }));
    int told = 0;
    QObject::connect(&service, &ShareService::countsChanged, [&] { ++told; });
    service.AddLive(MsTimestamp(kMorningMs));
    service.AddLive(OtherStationFrame());
    EXPECT_FALSE(service.Drained()) << "handed over, not yet taken";
    EXPECT_TRUE(Await([&] { return told > 0 && service.Drained(); }));
}

// The nice value and the scheduling policy of each of this process's threads.
std::vector<std::pair<int, int>> ThreadPriorities() {
    std::vector<std::pair<int, int>> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // After the command's closing parenthesis: field 3 onwards; nice is field 19, the
        // policy field 41.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::vector<std::string> values((std::istream_iterator<std::string>(fields)),
                                        std::istream_iterator<std::string>());
        if (values.size() > 38)
            found.emplace_back(std::stoi(values[19 - 3]), std::stoi(values[41 - 3]));
    }
    return found;
}

// Below everything else, but never idle-only: a machine that is always busy still gets its
// frames into the outbox.
TEST(ShareLivePriority, OutboxThreadRunsAtTheLowestNormalPriority) {
    constexpr int kSchedOther = 0;
    ScratchDir scratch;
    ShareService service;
    ASSERT_TRUE(service.Start(StationSettings({AwayServer()}, scratch.File("outbox.sqlite"))).empty());
    std::vector<std::pair<int, int>> lowest;
    ASSERT_TRUE(Await([&] {
        lowest.clear();
        for (const std::pair<int, int>& thread : ThreadPriorities())
            if (thread.first == 19)
                lowest.push_back(thread);
        return !lowest.empty();
    })) << "no thread at nice 19";
    ASSERT_EQ(lowest.size(), 1u);
    EXPECT_EQ(lowest.front().second, kSchedOther);
    service.Stop();
    EXPECT_TRUE(Await([] {
        const std::vector<std::pair<int, int>> threads = ThreadPriorities();
        return std::none_of(threads.begin(), threads.end(),
                            [](const auto& thread) { return thread.first == 19; });
    })) << "the thread ends with sharing";
}

} // namespace
} // namespace velkor::test
