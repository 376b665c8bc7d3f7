// Live frames into a real archive file: the source, the places and reception times, the
// batches by count and by time, and an archive that refuses them.
#include "archive/LiveArchiveWriter.h"
#include "ArchiveTestSupport.h"
#include "intake/KissFrameCutter.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <thread>

namespace velkor::test {
namespace {

using namespace std::chrono_literals;

// The frame bodies of a recording, as a live connection would hand them on.
std::vector<Bytes> FramesOf(const std::string& recording) {
    struct Collect {
        std::vector<Bytes> frames;
        bool Frame(ByteView body, std::uint64_t) {
            frames.emplace_back(body.begin(), body.end());
            return true;
        }
        bool TooLong(std::uint64_t, std::uint64_t) { return true; }
    } collect;
    const std::string bytes = ReadBytes(recording);
    KissFrameCutter cutter;
    cutter.Feed(ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), collect);
    return collect.frames;
}

// Each reception as "source name | place | rx time", in the order stored.
std::vector<std::string> Receptions(const std::string& archive) {
    SQLite::Database db(archive);
    SQLite::Statement query(db, "SELECT s.name, r.byte_offset, r.rx_time FROM reception r "
                                "JOIN source s ON s.id = r.source ORDER BY r.source, r.byte_offset");
    std::vector<std::string> rows;
    while (query.executeStep())
        rows.push_back(query.getColumn(0).getString() + " | " + query.getColumn(1).getString() + " | " +
                       query.getColumn(2).getString());
    return rows;
}

// Waits for the writer's thread, at most a few seconds.
template <class Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 500 && !condition(); ++i)
        std::this_thread::sleep_for(10ms);
    return condition();
}

const char* const kPass = "velkor24-2026-03-14-pass1.kss";

TEST(LiveArchiveWriter, FramesBecomeReceptionsOfTheLiveSourceAtTheirFrameNumber) {
    ScratchFolder folder;
    const std::string path = folder / "archive.sqlite";
    const std::vector<Bytes> frames = FramesOf(Samples(kPass));
    std::vector<std::string> failures;
    {
        LiveArchiveWriter writer(path, "live localhost:8001",
                                 [&](const std::string& m) { failures.push_back(m); });
        for (const Bytes& frame : frames)
            writer.Add(frame);
        writer.Finish();
        EXPECT_EQ(writer.Counts().newBeacons, 90u);
        EXPECT_EQ(writer.Counts().lost, 0u);
    }
    EXPECT_TRUE(failures.empty());
    const std::vector<std::string> rows = Receptions(path);
    ASSERT_EQ(rows.size(), 90u);
    // The recording's first frames: a timestamp (frame 0), then the beacon it times.
    EXPECT_EQ(rows.front(), "live localhost:8001 | 1 | 2026-03-14 10:02:00");

    // The same beacons imported from the recording later are a second reception each.
    auto archive = OpenWritable(path);
    const ImportReport report = Import(*archive, Samples(kPass));
    EXPECT_EQ(report.newBeacons, 0u);
    EXPECT_EQ(report.duplicates, 90u);
    const ArchiveInfo info = InfoOf(*archive);
    EXPECT_EQ(info.sources, 2);
    EXPECT_EQ(info.receptions, 180);
    // Both give each beacon the same reception time.
    const std::vector<std::string> both = Receptions(path);
    for (std::size_t i = 0; i < 90; ++i)
        EXPECT_EQ(both[i].substr(both[i].rfind('|')), both[90 + i].substr(both[90 + i].rfind('|'))) << i;
}

TEST(LiveArchiveWriter, StoresABatchWhenItIsFullOrItsTimeHasCome) {
    struct Case {
        std::size_t batchSize;
        std::chrono::milliseconds batchTime;
        std::size_t frames;   // of the recording, added without Finish
        std::uint64_t stored; // beacons in the archive before Finish
    };
    // clang-format off
    const Case cases[] = {
        //  size  time    frames  stored
        {   10,   1h,     55,     20 },  // the first 55 frames hold 27 beacons: two full batches
        {   1000, 50ms,   9,      4 },   // a trickle within the batch time
    };
    // clang-format on
    const std::vector<Bytes> frames = FramesOf(Samples(kPass));
    for (const Case& c : cases) {
        ScratchFolder folder;
        LiveArchiveOptions options;
        options.batchSize = c.batchSize;
        options.batchTime = c.batchTime;
        LiveArchiveWriter writer(folder / "archive.sqlite", "live test:1", nullptr, options);
        for (std::size_t i = 0; i < c.frames; ++i)
            writer.Add(frames[i]);
        EXPECT_TRUE(Eventually([&] { return writer.Counts().newBeacons >= c.stored; }))
            << "batch size " << c.batchSize << ": " << writer.Counts().newBeacons;
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(writer.Counts().newBeacons, c.stored) << "batch size " << c.batchSize;
    }
}

TEST(LiveArchiveWriter, AFileThatIsNoArchiveIsToldOnceAndLeftAsItIs) {
    ScratchFolder folder;
    const std::string path = folder / "other.sqlite";
    {
        SQLite::Database other(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE notes (text TEXT)");
    }
    const std::string before = ReadBytes(path);
    std::vector<std::string> failures;
    LiveArchiveOptions options;
    options.batchSize = 5;
    LiveArchiveWriter writer(
        path, "live test:1", [&](const std::string& m) { failures.push_back(m); }, options);
    for (const Bytes& frame : FramesOf(Samples(kPass)))
        writer.Add(frame);
    writer.Finish();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], path + ": is an SQLite database of some other program, not a telemetry archive; "
                                  "left as it is");
    EXPECT_EQ(writer.Counts().lost, 90u);
    EXPECT_EQ(ReadBytes(path), before);
}

} // namespace
} // namespace velkor::test
