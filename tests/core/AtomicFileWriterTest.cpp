#include "export/AtomicFileWriter.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor::test {
namespace {

TEST(AtomicFileWriter, CreatesAndReplacesWithTheUsualRights) {
    ScratchDir dir;
    const std::string path = dir.File("pass.csv");
    const mode_t previousMask = ::umask(022);

    EXPECT_EQ(WriteFileAtomically(path, "first version, longer\r\n"), std::nullopt);
    EXPECT_EQ(WriteFileAtomically(path, "second\r\n"), std::nullopt);
    ::umask(previousMask);

    EXPECT_EQ(ScratchDir::Read(path), "second\r\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"pass.csv"}); // no temporary file left
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(AtomicFileWriter, MissingFolderIsReportedWithTheReason) {
    ScratchDir dir;
    const std::string path = dir.File("missing/pass.tlm");

    EXPECT_EQ(WriteFileAtomically(path, "x"), "cannot write " + path + ": No such file or directory");
    EXPECT_TRUE(dir.Names().empty());
}

// The write fails after the temporary file was made: the rename over a folder is refused.
TEST(AtomicFileWriter, FailedRenameLeavesNoTemporaryFile) {
    ScratchDir dir;
    const std::string path = dir.File("report.tlm");
    std::filesystem::create_directory(path);
    dir.Write("report.tlm/inside", std::string("kept"));

    EXPECT_EQ(WriteFileAtomically(path, "x"), "cannot write " + path + ": Is a directory");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.tlm"});
    EXPECT_EQ(ScratchDir::Read(dir.File("report.tlm/inside")), "kept");
}

// A write cut short (here by a file size limit, as a full disk would) leaves the earlier
// file whole and no temporary file beside it.
TEST(AtomicFileWriter, FailedWriteLeavesTheEarlierFileWhole) {
    ScratchDir dir;
    const std::string path = dir.File("pass.csv");
    ASSERT_EQ(WriteFileAtomically(path, "earlier\r\n"), std::nullopt);

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto error = WriteFileAtomically(path, std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(error, "cannot write " + path + ": File too large");
    EXPECT_EQ(ScratchDir::Read(path), "earlier\r\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"pass.csv"});
}

TEST(AtomicFileWriter, ReadOnlyFolderLeavesTheEarlierFileWhole) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which may write into a read-only folder";
    ScratchDir dir;
    const std::string path = dir.File("pass.tlm");
    ASSERT_EQ(WriteFileAtomically(path, "earlier\r\n"), std::nullopt);
    std::filesystem::permissions(dir.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    EXPECT_EQ(WriteFileAtomically(path, "later\r\n"), "cannot write " + path + ": Permission denied");
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ScratchDir::Read(path), "earlier\r\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"pass.tlm"});
}

} // namespace
} // namespace velkor::test
