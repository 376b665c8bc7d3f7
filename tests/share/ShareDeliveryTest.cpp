// The sharing service against a SiDS server on 127.0.0.1 that answers by script: the fields
// of every request, what each answer does to a frame, retries and their spacing, live frames
// before the backlog, nothing lost, nothing sent twice.
#include "LiveTestSupport.h"
#include "ScratchDir.h"
#include "ShareTestSupport.h"
#include "SidsTestServer.h"
#include "share/Outbox.h"
#include "share/ShareFrameFeeder.h"
#include "share/ShareService.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>

namespace velkor::test {
namespace {

// A service that runs for one test, and what it told.
struct RunningService {
    explicit RunningService(const ShareSettings& settings, std::function<std::int64_t()> now = {})
        : service(std::move(now)) {
        QObject::connect(&service, &ShareService::message,
                         [this](const QString& text) { messages.push_back(text.toStdString()); });
        problems = service.Start(settings);
    }
    ShareService service;
    std::vector<std::string> messages;
    std::vector<std::string> problems;
};

std::vector<QueuedFrame> Backlog(std::uint32_t count, std::uint32_t first = 0) {
    std::vector<QueuedFrame> frames;
    for (std::uint32_t i = 0; i < count; ++i)
        frames.push_back({Beacon(RecordKind::Kind0, first + i), kMorningMs + i, false});
    return frames;
}

OutboxServerStatus StatusOf(const std::string& outbox, const std::string& server) {
    auto opened = Outbox::OpenExisting(outbox);
    EXPECT_TRUE(opened) << opened.Error();
    auto status = (*opened)->StatusOf(server);
    EXPECT_TRUE(status) << status.Error();
    return *status;
}

// ---- The fields of a request -------------------------------------------------------------

struct FieldsCase {
    std::string name;
    Bytes timestamp; // the timestamp frame before the beacon
    RecordKind kind;
    double latitude;
    double longitude;
    std::string timestampField;
    std::string longitudeField;
    std::string latitudeField;
};

void PrintTo(const FieldsCase& c, std::ostream* out) {
    *out << c.name;
}

class ShareFields : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(ShareFields, RequestCarriesTheStationTheTimeAndTheFrame) {
    const FieldsCase& c = GetParam();
    ScratchDir scratch;
    SidsTestServer server;
    ShareSettings settings = StationSettings({server.Url()}, scratch.File("outbox.sqlite"));
    settings.latitude = c.latitude;
    settings.longitude = c.longitude;
    RunningService running(settings);
    ASSERT_TRUE(running.problems.empty());

    const Bytes beacon = Beacon(c.kind, 4242);
    running.service.AddLive(c.timestamp);
    running.service.AddLive(beacon);
    ASSERT_TRUE(Await([&] { return running.service.Counts()[0].sent == 1; }));

    const SidsRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/telemetry/");
    EXPECT_EQ(request.Header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.FieldNames(),
              (std::vector<std::string>{"noradID", "source", "timestamp", "frame", "locator", "longitude",
                                        "latitude", "version"}));
    EXPECT_EQ(request.Field("noradID"), "99123");
    EXPECT_EQ(request.Field("source"), "OE1XYZ-7");
    EXPECT_EQ(request.Field("timestamp"), c.timestampField);
    EXPECT_EQ(request.Field("frame"), FrameField(beacon));
    EXPECT_EQ(request.Field("locator"), "longLat");
    EXPECT_EQ(request.Field("longitude"), c.longitudeField);
    EXPECT_EQ(request.Field("latitude"), c.latitudeField);
    EXPECT_EQ(request.Field("version"), "9.8.7");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareFields,
    ::testing::Values(FieldsCase{"MillisecondTimestampNorthEast", MsTimestamp(kMorningMs), RecordKind::Kind0,
                                 48.2082, 16.3738, "2026-12-13T10:20:30.750Z", "16.3738E", "48.2082N"},
                      FieldsCase{"TextTimestampSouthWest", TextTimestamp("2026-12-13 10:20:30"),
                                 RecordKind::Kind1, -33.86882, -151.20929, "2026-12-13T10:20:30.000Z",
                                 "151.2093W", "33.8688S"},
                      // Live reception makes "YYYY-MM-DD HH:MM:SSZ" for frames that came without a timestamp.
                      FieldsCase{"LiveArrivalSecond", TextTimestamp("2026-12-31 23:59:59Z"),
                                 RecordKind::Kind0, 0, 0, "2026-12-31T23:59:59.000Z", "0.0000E", "0.0000N"},
                      FieldsCase{"MillisecondsAtTheTurnOfASecond", MsTimestamp(kMorningMs - 750 + 999),
                                 RecordKind::Kind1, 90, -180, "2026-12-13T10:20:30.999Z", "180.0000W",
                                 "90.0000N"}),
    [](const auto& info) { return info.param.name; });

// Only beacons with a reception time are queued; the rest is counted.
TEST(ShareFeeder, QueuesBeaconsWithTheTimeOfTheTimestampBeforeThem) {
    ShareFrameFeeder feeder;
    EXPECT_FALSE(feeder.Follow(Beacon(RecordKind::Kind0, 1), false)) << "no reception time yet";
    EXPECT_FALSE(feeder.Follow(MsTimestamp(kMorningMs), false));
    EXPECT_FALSE(feeder.Follow(OtherStationFrame(), false));
    const std::optional<QueuedFrame> first = feeder.Follow(Beacon(RecordKind::Kind1, 2), false);
    EXPECT_FALSE(feeder.Follow(TextTimestamp("not a time at all, no"), false));
    EXPECT_FALSE(feeder.Follow(Beacon(RecordKind::Kind0, 3), false)) << "the time cannot be read";
    EXPECT_FALSE(feeder.Follow(TextTimestamp("2026-12-13T11:00:00"), false));
    const std::optional<QueuedFrame> second = feeder.Follow(Beacon(RecordKind::Kind0, 4), true);
    // A modem that hands the same frame on twice within its second: one frame.
    EXPECT_FALSE(feeder.Follow(TextTimestamp("2026-12-13T11:00:00"), true));
    EXPECT_FALSE(feeder.Follow(Beacon(RecordKind::Kind0, 4), true));
    EXPECT_FALSE(feeder.Follow(TextTimestamp("2026-12-13T11:00:01"), true));
    const std::optional<QueuedFrame> later = feeder.Follow(Beacon(RecordKind::Kind0, 4), true);

    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->receptionMs, kMorningMs);
    EXPECT_FALSE(first->live);
    EXPECT_EQ(first->body, Beacon(RecordKind::Kind1, 2));
    EXPECT_EQ(second->receptionMs, 1'797'159'600'000);
    EXPECT_TRUE(second->live);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->receptionMs, 1'797'159'601'000);
    EXPECT_EQ(feeder.Beacons(), 6u);
    EXPECT_EQ(feeder.WithoutTime(), 2u);
}

// ---- What each answer does ---------------------------------------------------------------

struct AnswerCase {
    std::string name;
    std::vector<ScriptedAnswer> answers; // in turn; the last one for every later request
    std::size_t requests;                // that the frame takes
    DeliveryState state;
    std::string rejection;                   // the answer kept
    std::vector<std::int64_t> minimumGapsMs; // between consecutive requests
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class ShareAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ShareAnswers, SettleTheFrameOrRetryIt) {
    const AnswerCase& c = GetParam();
    ScratchDir scratch;
    SidsTestServer server([answers = c.answers](std::size_t index, const SidsRequest&) {
        return answers[std::min(index, answers.size() - 1)];
    });
    ShareSettings settings = StationSettings({server.Url()}, scratch.File("outbox.sqlite"));
    settings.timing.requestTimeout = std::chrono::milliseconds(300);
    RunningService running(settings);
    ASSERT_TRUE(running.service.Enqueue(Backlog(1)));
    ASSERT_TRUE(Await([&] { return running.service.Counts()[0].queued == 0; }, 8000));
    Await([] { return false; }, 400); // nothing more comes
    running.service.Stop();

    const std::vector<SidsRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), c.requests);
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].atMs - requests[i - 1].atMs, c.minimumGapsMs.at(i - 1))
            << "before request " << i;
    for (const SidsRequest& request : requests)
        EXPECT_EQ(request.body, requests.front().body) << "a retry sends the same frame";
    const OutboxServerStatus status = StatusOf(settings.outboxPath, server.Url());
    EXPECT_EQ(status.queued, 0u);
    EXPECT_EQ(status.sent, c.state == DeliveryState::Sent ? 1u : 0u);
    EXPECT_EQ(status.rejected, c.state == DeliveryState::Rejected ? 1u : 0u);
    EXPECT_EQ(status.lastRejection, c.rejection);
}

const std::string kLongAnswer = "frame: not a valid frame for this satellite. " + std::string(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareAnswers,
    ::testing::Values(
        AnswerCase{"Created", {{201, "", "", false}}, 1, DeliveryState::Sent, "", {}},
        AnswerCase{"Ok", {{200, "{}", "", false}}, 1, DeliveryState::Sent, "", {}},
        AnswerCase{"BadRequestKeptNotRetried",
                   {{400, kLongAnswer, "", false}},
                   1,
                   DeliveryState::Rejected,
                   "HTTP 400: " + kLongAnswer.substr(0, 200),
                   {}},
        AnswerCase{
            "ForbiddenWithoutBody", {{403, "", "", false}}, 1, DeliveryState::Rejected, "HTTP 403", {}},
        // 100 ms, then 200 ms: the wait doubles.
        AnswerCase{"ServerErrorRetried",
                   {{500, "oops", "", false}, {500, "", "", false}, {201, "", "", false}},
                   3,
                   DeliveryState::Sent,
                   "",
                   {95, 195}},
        AnswerCase{"RequestTimeoutRetried",
                   {{408, "", "", false}, {201, "", "", false}},
                   2,
                   DeliveryState::Sent,
                   "",
                   {95}},
        AnswerCase{"TooManyRequestsRetried",
                   {{429, "", "", false}, {201, "", "", false}},
                   2,
                   DeliveryState::Sent,
                   "",
                   {95}},
        // Real spacing: Retry-After outweighs the 100 ms the settings ask for.
        AnswerCase{"UnavailableHonoursRetryAfter",
                   {{503, "", "2", false}, {201, "", "", false}},
                   2,
                   DeliveryState::Sent,
                   "",
                   {1990}},
        // The server reads the request and never answers: the (shortened) timeout ends it.
        AnswerCase{
            "HangTimesOut", {{201, "", "", true}, {201, "", "", false}}, 2, DeliveryState::Sent, "", {295}}),
    [](const auto& info) { return info.param.name; });

// The wait goes 1 s, 2 s, 4 s ... and stops at the longest, at real spacing.
TEST(ShareRetry, WaitDoublesUpToTheLongest) {
    ScratchDir scratch;
    SidsTestServer server([](std::size_t index, const SidsRequest&) {
        return ScriptedAnswer{index < 5 ? 500 : 201, "", "", false};
    });
    ShareSettings settings = StationSettings({server.Url()}, scratch.File("outbox.sqlite"));
    settings.timing.firstRetry = std::chrono::milliseconds(50);
    settings.timing.longestRetry = std::chrono::milliseconds(300);
    RunningService running(settings);
    ASSERT_TRUE(running.service.Enqueue(Backlog(1)));
    ASSERT_TRUE(Await([&] { return running.service.Counts()[0].sent == 1; }, 5000));

    const std::vector<SidsRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 6u);
    const std::vector<std::int64_t> waits{50, 100, 200, 300, 300};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        const std::int64_t gap = requests[i + 1].atMs - requests[i].atMs;
        EXPECT_GE(gap, waits[i] - 5) << "wait " << i;
        EXPECT_LT(gap, waits[i] + 250) << "wait " << i;
    }
    EXPECT_EQ(running.messages.front(), server.Url() + ": HTTP 500; trying again in 0.1 s");
}

// A server that is away for 5 s (connections refused) gets every frame when it is back.
TEST(ShareRetry, ServerBackAfterFiveSecondsGetsEverything) {
    ScratchDir scratch;
    const quint16 port = UnusedPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/telemetry/";
    RunningService running(StationSettings({url}, scratch.File("outbox.sqlite")));
    ASSERT_TRUE(running.service.Enqueue(Backlog(20)));
    std::unique_ptr<SidsTestServer> server;
    QTimer::singleShot(5000, [&] { server = std::make_unique<SidsTestServer>(AnswerScript{}, port); });
    ASSERT_TRUE(Await([&] { return running.service.Counts()[0].sent == 20; }, 10000));

    std::set<std::string> frames;
    for (const SidsRequest& request : server->Requests())
        frames.insert(request.Field("frame"));
    EXPECT_EQ(frames.size(), 20u);
    EXPECT_EQ(server->Count(), 20u) << "nothing sent twice";
    EXPECT_EQ(running.messages.front(), url + ": connection refused; trying again in 0.1 s");
}

// ---- Order, duplicates, servers ------------------------------------------------------------

TEST(ShareOrder, LiveFramesGoBeforeTheBacklog) {
    ScratchDir scratch;
    SidsTestServer server;
    ShareSettings settings = StationSettings({server.Url()}, scratch.File("outbox.sqlite"));
    settings.timing.requestsInFlight = 1;
    RunningService running(settings);
    ASSERT_TRUE(running.service.Enqueue(Backlog(300)));
    ASSERT_TRUE(Await([&] { return server.Count() >= 20; }));
    const Bytes live = Beacon(RecordKind::Kind1, 777777);
    running.service.AddLive(MsTimestamp(kMorningMs + 100000));
    running.service.AddLive(live);
    ASSERT_TRUE(Await([&] { return running.service.Counts()[0].sent == 301; }, 10000))
        << (running.messages.empty() ? std::string() : running.messages.back());

    const std::vector<SidsRequest> requests = server.Requests();
    const auto found = std::find_if(requests.begin(), requests.end(), [&](const SidsRequest& r) {
        return r.Field("frame") == FrameField(live);
    });
    ASSERT_NE(found, requests.end());
    // The live frame reaches the outbox through the outbox's own thread, which runs below
    // reception: until it has landed, the backlog goes on (a few requests at a sanitizer's
    // pace, tens on a loaded machine). Once there it goes next, ahead of the backlog still
    // waiting, which at the hand-over was 280 frames or more.
    const auto at = static_cast<std::size_t>(found - requests.begin());
    EXPECT_GE(requests.size() - at, 100u) << "the live frame went out with the last of the backlog";
}

TEST(ShareOrder, EachServerGetsEveryFrameOnceAndSameFrameAgainIsNotQueued) {
    ScratchDir scratch;
    SidsTestServer accepting;
    SidsTestServer rejecting([](std::size_t, const SidsRequest&) {
        return ScriptedAnswer{422, "no", "", false};
    });
    const ShareSettings settings =
        StationSettings({accepting.Url(), rejecting.Url("/other/")}, scratch.File("outbox.sqlite"));
    {
        RunningService running(settings);
        ASSERT_TRUE(running.service.Enqueue(Backlog(500)));
        ASSERT_TRUE(Await([&] { return running.service.Drained(); }, 10000));
        // A recording shared twice: the same frames with the same times are known.
        const auto again = running.service.Enqueue(Backlog(500));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->front().states,
                  (std::vector<DeliveryState>{DeliveryState::Sent, DeliveryState::Rejected}));
        Await([] { return false; }, 300);
        const auto counts = running.service.Counts();
        EXPECT_EQ(counts[0].sent, 500u);
        EXPECT_EQ(counts[1].rejected, 500u);
        EXPECT_EQ(counts[1].lastRejection, "HTTP 422: no");
    }
    std::set<std::string> frames;
    for (const SidsRequest& request : accepting.Requests())
        frames.insert(request.Field("frame"));
    EXPECT_EQ(frames.size(), 500u);
    EXPECT_EQ(accepting.Count(), 500u);
    EXPECT_EQ(rejecting.Count(), 500u);
    // The same beacon at another time is another frame.
    RunningService later(settings);
    std::vector<QueuedFrame> moved = Backlog(1);
    moved[0].receptionMs += 1;
    ASSERT_TRUE(later.service.Enqueue(moved));
    ASSERT_TRUE(Await([&] { return accepting.Count() == 501; }));
}

// Two programs on one outbox, the window and a decoder say: both queue into it, only one
// sends, every frame goes once, and the other takes the sending over when the first ends.
TEST(ShareOutboxOfTwoPrograms, OneSendsEveryFrameOnceAndTheOtherTakesOver) {
    ScratchDir scratch;
    SidsTestServer server;
    const ShareSettings settings = StationSettings({server.Url()}, scratch.File("outbox.sqlite"));
    auto first = std::make_unique<RunningService>(settings);
    RunningService second(settings);
    ASSERT_TRUE(first->problems.empty() && second.problems.empty());
    EXPECT_TRUE(first->service.Sending());
    EXPECT_FALSE(second.service.Sending());
    ASSERT_FALSE(second.messages.empty());
    EXPECT_EQ(second.messages.front(), "another program is sending from the outbox " + settings.outboxPath +
                                           "; the beacons queued here go out with its sending, and this "
                                           "program sends once it ends");

    ASSERT_TRUE(first->service.Enqueue(Backlog(100)));
    ASSERT_TRUE(second.service.Enqueue(Backlog(100, 1000)));
    ASSERT_TRUE(Await(
        [&] { return first->service.Counts()[0].sent == 200 && second.service.Counts()[0].sent == 200; },
        15000))
        << "the sender sends the other's frames too, and the other follows the counts in the outbox";

    first.reset();
    ASSERT_TRUE(Await([&] { return second.service.Sending(); }, 15000));
    EXPECT_EQ(second.messages.back(), "the other program no longer sends from the outbox " +
                                          settings.outboxPath + "; this program sends now");
    ASSERT_TRUE(second.service.Enqueue(Backlog(50, 2000)));
    ASSERT_TRUE(Await([&] { return second.service.Counts()[0].sent == 250; }, 15000));
    std::set<std::string> frames;
    for (const SidsRequest& request : server.Requests())
        frames.insert(request.Field("frame"));
    EXPECT_EQ(frames.size(), 250u);
    EXPECT_EQ(server.Count(), 250u) << "no frame was sent by both";
}

// A frame queued longer than the age limit is dropped when sharing starts, and counted.
TEST(ShareAge, FramesQueuedTooLongAreDropped) {
    ScratchDir scratch;
    SidsTestServer server;
    const ShareSettings settings = StationSettings({server.Url()}, scratch.File("outbox.sqlite"));
    const std::int64_t now = kMorningMs;
    const std::int64_t day = 86'400'000;
    {
        auto outbox = Outbox::Open(settings.outboxPath);
        ASSERT_TRUE(outbox);
        ASSERT_TRUE((*outbox)->Enqueue(Backlog(3), {server.Url()}, now - 7 * day - 1));
        ASSERT_TRUE((*outbox)->Enqueue(Backlog(2, 100), {server.Url()}, now - 7 * day + 1000));
    }
    RunningService running(settings, [] { return kMorningMs; });
    ASSERT_TRUE(Await([&] { return running.service.Counts()[0].sent == 2; }));
    EXPECT_EQ(running.service.Counts()[0].dropped, 3u);
    EXPECT_EQ(server.Count(), 2u);
    EXPECT_EQ(running.messages.front(), server.Url() + ": dropped 3 frames queued longer than the age limit");
}

// A URL's user and password go in the Authorization header, never into a message or the outbox.
TEST(ShareCredentials, StayOutOfMessagesAndTheOutbox) {
    ScratchDir scratch;
    SidsTestServer server([](std::size_t index, const SidsRequest&) {
        return ScriptedAnswer{index == 0 ? 500 : 400, "", "", false};
    });
    const std::string url =
        "http://alice:s3cr%40t@127.0.0.1:" + std::to_string(server.Port()) + "/api/telemetry/";
    RunningService running(StationSettings({url}, scratch.File("outbox.sqlite")));
    ASSERT_TRUE(running.service.Enqueue(Backlog(1)));
    ASSERT_TRUE(Await([&] { return running.service.Counts()[0].rejected == 1; }));
    running.service.Stop();

    EXPECT_EQ(server.Requests().at(0).Header("authorization"),
              "Basic " + QByteArray("alice:s3cr@t").toBase64().toStdString());
    ASSERT_EQ(running.messages.size(), 2u);
    EXPECT_EQ(running.messages[0], server.Url() + ": HTTP 500; trying again in 0.1 s");
    EXPECT_EQ(running.messages[1], server.Url() + " rejected a frame: HTTP 400");
    auto outbox = Outbox::OpenExisting(scratch.File("outbox.sqlite"));
    ASSERT_TRUE(outbox);
    EXPECT_EQ((*outbox)->Status()->at(0).server, server.Url());
    std::ifstream file(scratch.File("outbox.sqlite"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("s3cr"), std::string::npos);
    EXPECT_EQ(bytes.find("alice"), std::string::npos);
}

} // namespace
} // namespace velkor::test
