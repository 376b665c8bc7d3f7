// The outbox file: where it may be, what it refuses, the order it hands frames out in, and
// what a queued frame costs on disk.
#include "share/Outbox.h"
#include "ScratchDir.h"
#include "ShareTestSupport.h"
#include "share/OutboxPlace.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace velkor::test {
namespace {

struct PlaceCase {
    std::string name;
    std::function<void(const std::string& path)> make; // puts something at path
    std::string what;                                  // what the outbox says it is
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class OutboxPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(OutboxPlaces, AnythingButARegularFileIsRefusedAndLeftAsItIs) {
    ScratchDir scratch;
    const std::string path = scratch.File("outbox.sqlite");
    GetParam().make(path);
    if (::access(path.c_str(), F_OK) != 0 && GetParam().name == "Device")
        GTEST_SKIP() << "making a device node needs root";
    const auto names = scratch.Names();
    const auto opened = Outbox::Open(path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.Error(), path + ": " + GetParam().what);
    EXPECT_EQ(scratch.Names(), names) << "no journal, nothing made beside it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutboxPlaces,
    ::testing::Values(
        PlaceCase{"Folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                  "is a folder, not an outbox file; left as it is"},
        PlaceCase{"Fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
                  "is a FIFO, not an outbox file; left as it is"},
        PlaceCase{"Device", [](const std::string& p) { ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)); },
                  "is a device, not an outbox file; left as it is"},
        PlaceCase{"LinkToNothing",
                  [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); },
                  "is a symbolic link to nothing, not an outbox file; left as it is"},
        PlaceCase{"AnotherProgramsDatabase",
                  [](const std::string& p) {
                      SQLite::Database db(p, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                      db.exec("CREATE TABLE notes(text TEXT)");
                  },
                  "is an SQLite file of another program, not an outbox; left as it is"}),
    [](const auto& info) { return info.param.name; });

TEST(OutboxPlace, DefaultFollowsXdgDataHome) {
    EXPECT_EQ(DefaultOutboxPath("/data", "/home/op"), "/data/velkor24/outbox.sqlite");
    EXPECT_EQ(DefaultOutboxPath("", "/home/op"), "/home/op/.local/share/velkor24/outbox.sqlite");
    EXPECT_EQ(DefaultOutboxPath("relative", "/home/op"), "/home/op/.local/share/velkor24/outbox.sqlite");
    EXPECT_EQ(DefaultOutboxPath(nullptr, "/home/op"), "/home/op/.local/share/velkor24/outbox.sqlite");
    EXPECT_EQ(DefaultOutboxPath(nullptr, nullptr), std::nullopt);
}

TEST(OutboxPlace, MissingFoldersAreMadeAndOnlyALookNeverMakesOne) {
    ScratchDir scratch;
    const std::string path = scratch.File("a/b/outbox.sqlite");
    const auto look = Outbox::OpenExisting(path);
    ASSERT_FALSE(look);
    EXPECT_EQ(look.Error(), path + ": there is no outbox there yet");
    EXPECT_FALSE(std::filesystem::exists(scratch.File("a")));
    ASSERT_TRUE(Outbox::Open(path));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(OutboxOrder, LiveFirstThenInTheOrderQueuedAndEachFrameOnce) {
    ScratchDir scratch;
    auto outbox = Outbox::Open(scratch.File("outbox.sqlite"));
    ASSERT_TRUE(outbox);
    const std::vector<std::string> servers{"http://a/", "http://b/"};
    std::vector<QueuedFrame> frames;
    for (std::uint32_t i = 0; i < 6; ++i)
        frames.push_back({Beacon(RecordKind::Kind0, i), kMorningMs + i, i == 2 || i == 4});
    frames.push_back(frames[1]); // the same frame twice in one batch
    const auto enqueued = (*outbox)->Enqueue(frames, servers, kMorningMs);
    ASSERT_TRUE(enqueued);
    EXPECT_EQ(enqueued->at(6).frameId, enqueued->at(1).frameId);
    EXPECT_EQ(enqueued->at(6).states,
              (std::vector<DeliveryState>{DeliveryState::Queued, DeliveryState::Queued}));

    const auto due = (*outbox)->NextDue("http://a/", 10);
    ASSERT_TRUE(due);
    std::vector<std::uint32_t> order;
    for (const OutboxEntry& entry : *due)
        order.push_back(entry.body[9]);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 4, 0, 1, 3, 5}));

    ASSERT_FALSE((*outbox)->Settle(
        "http://a/",
        std::vector<Settlement>{{enqueued->at(2).frameId, DeliveryState::Sent, ""},
                                {enqueued->at(0).frameId, DeliveryState::Rejected, "HTTP 400: bad"}}));
    const auto status = (*outbox)->Status();
    ASSERT_TRUE(status);
    ASSERT_EQ(status->size(), 2u);
    EXPECT_EQ(status->at(0).queued, 4u);
    EXPECT_EQ(status->at(0).sent, 1u);
    EXPECT_EQ(status->at(0).rejected, 1u);
    EXPECT_EQ(status->at(0).lastRejection, "HTTP 400: bad");
    EXPECT_EQ(status->at(0).oldestQueued, kMorningMs);
    EXPECT_EQ(status->at(1).queued, 6u) << "the other server's deliveries are its own";
}

// A station's backlog stays on disk at a bounded price: at most 300 bytes a queued frame,
// journal included, with the larger kind of beacon.
TEST(OutboxSize, AQueuedFrameCostsAtMost300Bytes) {
    ScratchDir scratch;
    const std::string path = scratch.File("outbox.sqlite");
    constexpr std::uint32_t kFrames = 20000;
    {
        auto outbox = Outbox::Open(path);
        ASSERT_TRUE(outbox);
        for (std::uint32_t batch = 0; batch < kFrames / 5000; ++batch) {
            std::vector<QueuedFrame> frames;
            for (std::uint32_t i = batch * 5000; i < (batch + 1) * 5000; ++i)
                frames.push_back({Beacon(RecordKind::Kind1, i), kMorningMs + 1000 * i, false});
            ASSERT_TRUE((*outbox)->Enqueue(frames, {"https://db.example/api/telemetry/"}, kMorningMs));
        }
    }
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
        bytes += entry.file_size();
    const double perFrame = static_cast<double>(bytes) / kFrames;
    RecordProperty("bytes_per_frame", std::to_string(perFrame));
    EXPECT_LE(perFrame, 300.0);
}

} // namespace
} // namespace velkor::test
