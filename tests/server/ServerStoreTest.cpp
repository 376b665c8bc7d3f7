// Stations posting to the server on loopback: what is answered 201 is in the archive, read
// back through the archive library, one client or several at once, and after SIGTERM or
// SIGKILL.
#include "ArchiveTestSupport.h"
#include "ServerProcess.h"
#include "SubmissionClient.h"
#include "archive/SqliteArchive.h"
#include "model/DateTimeText.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace velkor::test {
namespace {

constexpr std::int64_t kFirstSecond = 1773482400; // 2026-03-14 10:00:00

// Index 10 is the character after YYYY-MM-DD and becomes 'T'. ".250Z" adds a fraction that the
// collector drops to whole seconds, as SidsFields' LongFraction shows, so the stored times stay
// exact seconds.
std::string Timestamp(std::int64_t seconds) {
    std::string text = UtcDateTimeText(seconds);
    text[10] = 'T';
    return text + ".250Z";
}

// Bodies of both kinds go into one set, so comparing it with the set of posted beacons checks that
// exactly those are stored.
std::set<Bytes> BodiesIn(TelemetryArchive& archive) {
    std::set<Bytes> bodies;
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
        for (const BeaconRow& row : Beacons(archive, kind))
            bodies.insert(row.body);
    return bodies;
}

TEST(ServerStore, BeaconsOfBothKindsAreStoredWithTheirReceptionTimeAndADuplicateIsAnotherReception) {
    ScratchFolder folder;
    const std::string archivePath = folder / "team.sqlite";
    // With the two posts below this makes 32 receptions of 31 bodies: these 30, beacon 3 again,
    // and the reset beacon of kind 0. That gives 21 and 10 beacons by kind.
    const std::vector<Bytes> beacons = GeneratedBeacons(20, 10);
    ServerProcess server(folder, archivePath, {"--norad", "99999"});
    SubmissionClient client(server.Port());
    for (std::size_t i = 0; i < beacons.size(); ++i) {
        // Beacon i is heard at kFirstSecond + 60 i, so beacon 3 is heard at kFirstSecond + 180.
        const Answer answer = client.Post(BeaconFields(beacons[i], Timestamp(kFirstSecond + 60 * i)));
        ASSERT_EQ(answer.status, 201) << i << ": " << answer.body;
        EXPECT_EQ(answer.body, "stored\n");
    }
    // Heard again by another station, earlier: a second reception that moves the beacon.
    httplib::Params again = BeaconFields(beacons[3], "2026-03-14T09:59:00Z");
    // Each field appears once in the form, so values are changed in place.
    again.find("source")->second = "OK1ABC";
    // "8.5W" is read as longitude -8.5, checked below.
    again.find("longitude")->second = "8.5W";
    again.find("latitude")->second = "-33.75";
    EXPECT_EQ(client.Post(again).status, 201);
    // A station whose clock was reset: stored, with the beacon's on-board time.
    const Bytes reset = GeneratedBeacons(1, 0, 8).front();
    EXPECT_EQ(client.Post(BeaconFields(reset, "1970-01-01T00:00:07.000Z")).status, 201);

    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
    // 32 receptions: 31 bodies new and 1 known, the repeat of beacon 3.
    EXPECT_NE(
        server.Errors().find("ended by SIGTERM; receptions stored: 32 (new beacons 31, known before 1)\n"),
        std::string::npos)
        << server.Errors();
    auto archive = OpenForReading(archivePath);
    const ArchiveInfo info = *archive->Info();
    EXPECT_EQ(info.kinds[0].beacons, 21);
    EXPECT_EQ(info.kinds[1].beacons, 10);
    EXPECT_EQ(info.receptions, 32);
    std::map<Bytes, BeaconRow> byBody;
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
        for (const BeaconRow& row : Beacons(*archive, kind))
            byBody[row.body] = row;
    for (std::size_t i = 0; i < beacons.size(); ++i) {
        ASSERT_EQ(byBody.count(beacons[i]), 1U) << i;
        const BeaconRow& row = byBody[beacons[i]];
        EXPECT_EQ(row.time.source, BeaconTimeSource::Reception) << i;
        // Beacon 3 takes the earlier time of its second reception, kFirstSecond - 60, and counts 2
        // receptions; every other beacon keeps its one.
        EXPECT_EQ(row.time.seconds,
                  i == 3 ? kFirstSecond - 60 : kFirstSecond + 60 * static_cast<std::int64_t>(i));
        EXPECT_EQ(row.receptions, i == 3 ? 2 : 1) << i;
    }
    EXPECT_EQ(byBody[reset].time.source, BeaconTimeSource::ObcClock);

    // Each reception keeps the station that sent it and where it stands.
    const std::vector<StationSummary> stations = *archive->Stations();
    ASSERT_EQ(stations.size(), 2U);
    EXPECT_EQ(stations[0].station, "DL0TST");
    // 31 of the 32 receptions came from DL0TST, the source BeaconFields writes; the one from
    // OK1ABC is the repeat.
    EXPECT_EQ(stations[0].receptions, 31);
    ASSERT_TRUE(stations[0].location);
    EXPECT_DOUBLE_EQ(stations[0].location->latitude, 45.6789);
    EXPECT_DOUBLE_EQ(stations[0].location->longitude, 12.3456);
    EXPECT_EQ(stations[1].station, "OK1ABC");
    EXPECT_EQ(stations[1].receptions, 1);
    // Its first reception is the earlier time it posted.
    EXPECT_EQ(stations[1].first, kFirstSecond - 60);
    ASSERT_TRUE(stations[1].location);
    EXPECT_DOUBLE_EQ(stations[1].location->latitude, -33.75);
    EXPECT_DOUBLE_EQ(stations[1].location->longitude, -8.5);
}

TEST(ServerStore, FourClientsAtOnceAreAllStored) {
    // 240 posts in all, half kind 0 and half kind 1. Thread c posts indices c, c + 4, c + 8 and so
    // on, so each beacon is posted once; thread 1, for example, posts 1, 5, …, 237.
    constexpr int kClients = 4, kEach = 60;
    ScratchFolder folder;
    const std::string archivePath = folder / "team.sqlite";
    const std::vector<Bytes> beacons = GeneratedBeacons(kClients * kEach / 2, kClients * kEach / 2);
    ServerProcess server(folder, archivePath);
    // Atomic because the four threads add to it at the same time.
    std::atomic<int> created{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // c is captured by copy because the loop variable changes once each thread is started.
        clients.emplace_back([&, c] {
            SubmissionClient client(server.Port());
            for (int i = c; i < kClients * kEach; i += kClients)
                created += client.Post(BeaconFields(beacons[static_cast<std::size_t>(i)])).status == 201;
        });
    }
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(created, kClients * kEach);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
    auto archive = OpenForReading(archivePath);
    EXPECT_EQ(archive->Info()->receptions, kClients * kEach);
    // Equal sets show that, under concurrent posts, no beacon was lost and none added.
    EXPECT_EQ(BodiesIn(*archive), std::set<Bytes>(beacons.begin(), beacons.end()));
}

// Another program holding the archive's write lock longer than the archive waits: the station
// hears 503 with the archive's own line, nothing is stored, and the next post is stored.
TEST(ServerStore, BusyArchiveIsAnsweredUnavailableAndTheServerStoresOnAfterIt) {
    ScratchFolder folder;
    const std::string archivePath = folder / "team.sqlite";
    const std::vector<Bytes> beacons = GeneratedBeacons(3, 0);
    ServerProcess server(folder, archivePath);
    SubmissionClient client(server.Port());
    ASSERT_EQ(client.Post(BeaconFields(beacons[0])).status, 201);
    {
        // A second connection; BEGIN IMMEDIATE takes the write lock at once and holds it while the
        // post is made.
        SQLite::Database other(archivePath, SQLite::OPEN_READWRITE);
        other.exec("BEGIN IMMEDIATE");
        const Answer answer = client.Post(BeaconFields(beacons[1]));
        EXPECT_EQ(answer.status, 503);
        EXPECT_EQ(answer.body,
                  archivePath +
                      ": is busy: another program is writing to it (waited 5 s); try again later\n");
        // The lock is released before the next post so that post can write.
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(client.Post(BeaconFields(beacons[2])).status, 201);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
    // The 503 shows up as "not stored: 1" beside the two stored.
    EXPECT_NE(server.Errors().find(
                  "ended by SIGTERM; receptions stored: 2 (new beacons 2, known before 0), not stored: 1\n"),
              std::string::npos)
        << server.Errors();
    auto archive = OpenForReading(archivePath);
    EXPECT_EQ(BodiesIn(*archive), (std::set<Bytes>{beacons[0], beacons[2]}));
}

// Killed while four stations post: every beacon answered 201 is in the archive, whole.
TEST(ServerStore, KilledServerHoldsEveryBeaconItAnswered) {
    constexpr int kClients = 4;
    ScratchFolder folder;
    const std::string archivePath = folder / "team.sqlite";
    // 4000 beacons, 1000 per thread, so the kill lands well before the last post.
    const std::vector<Bytes> beacons = GeneratedBeacons(3000, 1000);
    ServerProcess server(folder, archivePath);
    std::mutex mutex;
    std::vector<Bytes> answered;
    std::atomic<bool> killed{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            SubmissionClient client(server.Port());
            // killed ends each loop once the server is gone; posts that fail get no 201 and are
            // skipped.
            for (std::size_t i = static_cast<std::size_t>(c); i < beacons.size() && !killed; i += kClients) {
                if (client.Post(BeaconFields(beacons[i])).status != 201)
                    continue;
                // answered is shared with the waiting loop below, so both take the mutex.
                const std::lock_guard lock(mutex);
                answered.push_back(beacons[i]);
            }
        });
    }
    // Waits up to 2000 × 5 ms = 10 s for 500 answers.
    for (int wait = 0; wait < 2000; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::lock_guard lock(mutex);
        if (answered.size() >= 500)
            break;
    }
    // Stop reports a death by signal as 128 + the signal.
    EXPECT_EQ(server.Stop(SIGKILL), 128 + SIGKILL);
    killed = true;
    for (std::thread& client : clients)
        client.join();
    // Fewer than 500 means the kill came too early to prove much; the next check covers every post
    // finishing before the kill.
    ASSERT_GE(answered.size(), 500U);
    ASSERT_LT(answered.size(), beacons.size()) << "the server was killed after the last post; post more";
    auto archive = OpenForReading(archivePath);
    const std::set<Bytes> stored = BodiesIn(*archive);
    std::size_t missing = 0;
    // Counts answered bodies the archive lacks; any such body was answered 201 without being
    // stored.
    for (const Bytes& body : answered)
        missing += stored.count(body) == 0;
    EXPECT_EQ(missing, 0U) << "of " << answered.size() << " answered 201";
}

} // namespace
} // namespace velkor::test
