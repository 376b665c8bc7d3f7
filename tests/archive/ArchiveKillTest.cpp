// An import killed with SIGKILL in the middle of a large recording: the archive stays whole
// (SQLite's integrity check passes, every count agrees with every other), holds whole batches
// only, and the next import of the recording goes on where the last batch ended.
#include "ArchiveProgram.h"
#include "ArchiveTestSupport.h"
#include "BuildPaths.h"
#include "ProcessRunner.h"
#include "SynthRecording.h"

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velkor::test {
namespace {

constexpr int kKind0 = 100000;
constexpr int kKind1 = 100000;
constexpr std::int64_t kBatch = 50000; // the importer's batch size

std::int64_t Count(SQLite::Database& db, const char* sql) {
    return db.execAndGet(sql).getInt64();
}

TEST(ArchiveKill, KilledImportLeavesWholeBatchesAndGoesOnLater) {
    ScratchFolder folder;
    synth::SynthOptions options;
    options.seed = 11;
    options.kind0Beacons = kKind0;
    options.kind1Beacons = kKind1;
    options.passes = 300;
    const std::string recording = folder.Write("large.kss", synth::MakeRecording(options));
    const std::string archive = folder / "archive.sqlite";

    // Killed as soon as the first batch is in, with most of the recording still to go.
    const pid_t child = StartArchiveProgram({"--archive", archive, "import", recording}, "/dev/null");
    bool sawBatch = false;
    for (int wait = 0; wait < 1200 && !sawBatch; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (std::filesystem::exists(archive)) {
            auto reader = SqliteArchive::Open(archive, {false});
            sawBatch = reader && (*reader)->Info() && (*reader)->Info()->receptions > 0;
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(sawBatch) << "no batch was stored within 30 s";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed; make the recording larger";

    {
        SQLite::Database db(archive, SQLite::OPEN_READONLY);
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        const std::int64_t receptions = Count(db, "SELECT count(*) FROM reception");
        EXPECT_EQ(receptions % kBatch, 0) << "whole batches only";
        EXPECT_LT(receptions, kKind0 + kKind1);
        EXPECT_EQ(Count(db, "SELECT sum(receptions) FROM beacon"), receptions);
        EXPECT_EQ(Count(db, "SELECT count(*) FROM beacon"), receptions)
            << "every beacon of the recording differs";
        EXPECT_EQ(Count(db, "SELECT complete FROM source"), 0);
        EXPECT_GT(Count(db, "SELECT done_offset FROM source"),
                  Count(db, "SELECT max(byte_offset) FROM reception"));
    }

    const ProcessResult again =
        RunProcess(velkor::build::archiveProgram, {"--archive", archive, "import", recording});
    EXPECT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_NE(again.out.find("where an earlier import stopped"), std::string::npos) << again.out;
    SQLite::Database db(archive, SQLite::OPEN_READONLY);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM beacon WHERE kind = 0"), kKind0);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM beacon WHERE kind = 1"), kKind1);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM reception"), kKind0 + kKind1);
    EXPECT_EQ(Count(db, "SELECT complete FROM source"), 1);
}

} // namespace
} // namespace velkor::test
