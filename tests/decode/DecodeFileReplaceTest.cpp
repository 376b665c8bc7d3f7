// Output files are replaced as a whole or not at all, keeping their rights.

#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velkor::test {
namespace {

// Each test gets a fresh scratch folder holding pass.kss, one framed kind-0 beacon with channel 0
// at 4100 and no timestamp frame; recording_ keeps the path that Write returns.
class DecodeFileReplace : public ::testing::Test {
protected:
    void SetUp() override { recording_ = folder_.Write("pass.kss", Frame(Kind0BodyWithChannel0(4100))); }

    ScratchFolder folder_;
    std::string recording_;
};

TEST_F(DecodeFileReplace, ReplacesAnEarlierFileKeepingItsRightsAndLeavesNothingBeside) {
    // The earlier file is made longer than the new table, over 5000 bytes, so a write that kept
    // the old length would leave trailing bytes and more than two lines.
    folder_.Write("out.csv", std::string("earlier table, longer than the new one ") + std::string(5000, 'x'));
    // Owner-only read and write: the replaced file must come out with these same rights, not the
    // defaults a new file gets.
    std::filesystem::permissions(folder_.Path() / "out.csv",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const ProcessResult run = RunDecoder({"--csv", folder_ / "out.csv", recording_});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = Lines(folder_.Read("out.csv"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("time;PV Volt #1;", 0), 0u);
    // No timestamp frame precedes the beacon, so the time field is empty and the line starts with
    // the separator, then channel 0 as 4100.00.
    EXPECT_EQ(lines[1].rfind(";4100.00;", 0), 0u);
    // Only the two names are listed, so no temporary or backup file is left in the folder.
    EXPECT_EQ(folder_.FileNames(), (std::vector<std::string>{"out.csv", "pass.kss"}));
    EXPECT_EQ(std::filesystem::status(folder_.Path() / "out.csv").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "a private table stays private";
}

TEST_F(DecodeFileReplace, FolderThatDoesNotExistFailsThatOutputOnly) {
    const std::string lost = folder_ / "no-such-folder/out.csv";
    // The JSON output goes to a folder that exists, so it must still be written while the CSV
    // output fails.
    const ProcessResult run = RunDecoder({"--csv", lost, "--json", folder_ / "out.json", recording_});

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "velkor24-decode: cannot write " + lost + ": No such file or directory\n");
    // One line for the single kind-0 record.
    EXPECT_EQ(Lines(folder_.Read("out.json")).size(), 1u) << "the other output is written all the same";
}

// A write that fails halfway (here: the file-size limit stops it) keeps the earlier file.
TEST_F(DecodeFileReplace, FailedWriteLeavesEarlierFileWhole) {
    // The earlier text ends in CR LF, like the decoder's own lines, and the check below compares
    // bytes, so a truncation or partial write would show.
    const std::string earlier = "earlier table\r\n";
    const std::string target = folder_.Write("out.csv", earlier);
    const ProcessResult run = RunDecoder({"--csv", target, recording_}, {"", 200});

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "velkor24-decode: cannot write " + target + ": File too large\n");
    EXPECT_EQ(folder_.Read("out.csv"), earlier);
    EXPECT_EQ(folder_.FileNames(), (std::vector<std::string>{"out.csv", "pass.kss"}))
        << "no half-written file";
}

} // namespace
} // namespace velkor::test
