// Two programs importing the same recording into one archive at the same moment: both end
// well, and the archive holds every beacon and every reception once.
#include "ArchiveTestSupport.h"
#include "BuildPaths.h"
#include "ProcessDeadline.h"

#include <thread>
#include <vector>

namespace velkor::test {
namespace {

using namespace std::chrono_literals;

// More beacons than one batch holds, so the two imports' batches meet part-way.
constexpr int kBeacons = 60000;

std::string ManyBeacons(const ScratchFolder& folder) {
    Bytes recording;
    for (int i = 0; i < kBeacons; ++i) {
        const Bytes frame = Frame(Kind0BodyWithChannel0(static_cast<std::uint16_t>(i)));
        recording.insert(recording.end(), frame.begin(), frame.end());
    }
    return folder.Write("many.kss", recording);
}

TEST(ConcurrentImport, SameRecordingTwiceAtOnceStoresEachBeaconOnce) {
    ScratchFolder folder;
    const std::string recording = ManyBeacons(folder);
    const std::string other = folder.Write("other.kss", Frame(Kind0BodyWithChannel0(65000)));
    for (int round = 0; round < 3; ++round) {
        const std::string archive = folder / ("archive" + std::to_string(round) + ".sqlite");
        // The archive is there before the two imports meet in it, as a station's archive is.
        const ProcessResult made =
            RunWithin(60s, velkor::build::archiveProgram, {"--archive", archive, "import", other});
        ASSERT_EQ(made.exitStatus, 0) << made.err;
        const std::vector<std::string> arguments{"--archive", archive, "import", recording};
        ProcessResult first;
        std::thread other([&] { first = RunWithin(60s, velkor::build::archiveProgram, arguments); });
        const ProcessResult second = RunWithin(60s, velkor::build::archiveProgram, arguments);
        other.join();
        const ProcessResult* const runs[] = {&first, &second};
        for (const ProcessResult* run : runs) {
            EXPECT_EQ(run->exitStatus, 0) << "round " << round << ": " << run->err;
            EXPECT_EQ(run->err.find("constraint"), std::string::npos) << run->err;
        }
        auto opened = SqliteArchive::Open(archive, {false});
        ASSERT_TRUE(opened) << opened.Error().Message();
        const ArchiveInfo info = InfoOf(**opened);
        EXPECT_EQ(info.kinds[0].beacons, kBeacons + 1) << "round " << round;
        EXPECT_EQ(info.receptions, kBeacons + 1) << "round " << round;
        EXPECT_EQ(info.sources, 2);
    }
}

} // namespace
} // namespace velkor::test
