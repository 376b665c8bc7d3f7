#include "export/AtomicFileWriter.h"
#include "ScratchDir.h"
#include "export/OutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace velkor::test {
namespace {

// Writes past size bytes fail with EFBIG while it lives, as on a full disk (even as root).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t size) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous_;
        small.rlim_cur = size;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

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

// A folder is no file to replace: it is opened in place, which the system refuses.
TEST(AtomicFileWriter, FolderIsRefusedAndKeptWhole) {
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

    const auto error = [&] {
        const FileSizeLimit limit(16);
        return WriteFileAtomically(path, std::string(4096, 'x'));
    }();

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

// What an output is opened on, and what it must do there.
enum class Target { NewName, PrivateFile, LinkToFile, Fifo, Device, DescriptorName };

struct TargetCase {
    const char* title;
    Target target;
    bool inPlace;
    mode_t typeAndRights; // of the target afterwards, as lstat sees it
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.title;
}

class OutputFileTarget : public testing::TestWithParam<TargetCase> {
protected:
    void SetUp() override { previousMask_ = ::umask(022); }
    void TearDown() override {
        ::umask(previousMask_);
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Makes the target and returns the name to open; skips where the system cannot make it.
    std::string Make() {
        switch (GetParam().target) {
        case Target::NewName:
            return dir_.File("new.csv");
        case Target::PrivateFile: {
            const std::string file = dir_.Write("private.csv", std::string("earlier, longer text\r\n"));
            ::chmod(file.c_str(), 0600);
            return file;
        }
        case Target::LinkToFile: {
            std::filesystem::create_directory(dir_.Path() / "runs");
            ::chmod(dir_.Write("runs/real.csv", std::string("earlier\r\n")).c_str(), 0640);
            std::filesystem::create_symlink("runs/real.csv", dir_.Path() / "latest.csv");
            return dir_.File("latest.csv");
        }
        case Target::Fifo:
            if (::mkfifo(dir_.File("pipe").c_str(), 0600) != 0)
                return {};
            // Opened for reading first, so opening it for writing does not wait for a reader.
            fd_ = ::open(dir_.File("pipe").c_str(), O_RDONLY | O_NONBLOCK);
            return dir_.File("pipe");
        case Target::Device:
            // A null device of the test's own (major 1, minor 3), never the system's.
            if (::mknod(dir_.File("null").c_str(), S_IFCHR | 0644, ::makedev(1, 3)) != 0)
                return {};
            fd_ = ::open(dir_.File("null").c_str(), O_WRONLY); // a folder mounted nodev refuses it
            return fd_ < 0 ? std::string{} : dir_.File("null");
        case Target::DescriptorName:
            fd_ = ::open(dir_.File("redirected.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            return "/dev/fd/" + std::to_string(fd_);
        }
        return {};
    }

    // What the target holds afterwards, as far as it keeps anything.
    std::string Received() const {
        switch (GetParam().target) {
        case Target::NewName:
            return ScratchDir::Read(dir_.File("new.csv"));
        case Target::PrivateFile:
            return ScratchDir::Read(dir_.File("private.csv"));
        case Target::LinkToFile:
            return ScratchDir::Read(dir_.File("runs/real.csv"));
        case Target::Fifo: {
            char buffer[256];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string{};
        }
        case Target::Device:
            return "written;as told\r\n"; // a null device keeps nothing to compare
        case Target::DescriptorName:
            return ScratchDir::Read(dir_.File("redirected.txt"));
        }
        return {};
    }

    ScratchDir dir_;
    int fd_ = -1;
    mode_t previousMask_ = 0;
};

TEST_P(OutputFileTarget, ReplacesFilesAndWritesEverythingElseInPlace) {
    const TargetCase& c = GetParam();
    const std::string target = Make();
    if (target.empty())
        GTEST_SKIP() << "this system cannot make the target here (" << std::strerror(errno) << ")";
    const std::vector<std::string> namesBefore = dir_.Names();

    OutputFile output;
    ASSERT_EQ(output.Open(target), std::nullopt);
    EXPECT_EQ(output.WritesInPlace(), c.inPlace);
    EXPECT_EQ(output.TemporaryPath().empty(), c.inPlace);
    EXPECT_EQ(output.Write("written;"), std::nullopt);
    EXPECT_EQ(output.Write("as told\r\n"), std::nullopt);
    ASSERT_EQ(output.Commit(), std::nullopt);

    EXPECT_EQ(Received(), "written;as told\r\n");
    EXPECT_EQ(ModeOf(c.target == Target::DescriptorName ? dir_.File("redirected.txt") : target),
              c.typeAndRights);
    std::vector<std::string> namesAfter = dir_.Names();
    if (c.target == Target::NewName)
        namesAfter.erase(std::find(namesAfter.begin(), namesAfter.end(), "new.csv"));
    EXPECT_EQ(namesAfter, namesBefore) << "nothing left beside the target";
    if (c.target == Target::LinkToFile) {
        EXPECT_EQ(ModeOf(dir_.File("runs/real.csv")), S_IFREG | 0640u) << "the linked file keeps its rights";
        EXPECT_EQ(std::filesystem::directory_iterator(dir_.Path() / "runs")->path().filename(), "real.csv");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, OutputFileTarget,
    testing::Values(TargetCase{"NewName", Target::NewName, false, S_IFREG | 0644},
                    TargetCase{"PrivateFileKeepsItsRights", Target::PrivateFile, false, S_IFREG | 0600},
                    TargetCase{"LinkStaysALink", Target::LinkToFile, false, S_IFLNK | 0777},
                    TargetCase{"Fifo", Target::Fifo, true, S_IFIFO | 0600},
                    TargetCase{"CharacterDevice", Target::Device, true, S_IFCHR | 0644},
                    TargetCase{"DescriptorName", Target::DescriptorName, true, S_IFREG | 0644}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.title); });

// Until Commit the earlier file stays as it was; an output that is given up, or simply
// dropped, leaves it so and takes its temporary file away.
TEST(OutputFile, AbandonedOrDroppedOutputLeavesTheEarlierFile) {
    for (const bool explicitly : {true, false}) {
        ScratchDir dir;
        const std::string path = dir.Write("pass.csv", std::string("earlier\r\n"));
        {
            OutputFile output;
            ASSERT_EQ(output.Open(path), std::nullopt);
            ASSERT_EQ(output.Write(std::string(200000, 'x')), std::nullopt);
            EXPECT_EQ(ScratchDir::Read(path), "earlier\r\n");
            ASSERT_EQ(dir.Names().size(), 2u) << "the temporary file beside it";
            if (explicitly)
                output.Abandon();
        }
        EXPECT_EQ(ScratchDir::Read(path), "earlier\r\n");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"pass.csv"})
            << (explicitly ? "Abandon" : "destructor");
    }
}

// A write that fails removes the temporary file at once, and every later call gives the
// same message: a caller may stream many writes and look at Commit alone.
TEST(OutputFile, FirstFailureIsKeptForEveryLaterCall) {
    ScratchDir dir;
    const std::string path = dir.Write("listing.txt", std::string("earlier\r\n"));
    const std::string message = "cannot write " + path + ": File too large";
    const FileSizeLimit limit(1000);

    OutputFile output;
    ASSERT_EQ(output.Open(path), std::nullopt);
    std::optional<std::string> failure;
    for (int line = 0; line < 10000 && !failure; ++line)
        failure = output.Write("000 | 00 01 02 \r\n");
    EXPECT_EQ(failure, message);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"listing.txt"});
    EXPECT_EQ(output.Write("more"), message);
    EXPECT_EQ(output.Commit(), message);
    EXPECT_EQ(ScratchDir::Read(path), "earlier\r\n");
}

// A growing output (live reception): appended to in place, each flushed line visible at
// once, an earlier file's content kept, a new file made with the usual rights.
TEST(OutputFile, AppendingOutputGrowsInPlace) {
    ScratchDir dir;
    const mode_t previousMask = ::umask(022);
    const std::string earlier = dir.Write("live.json", std::string("earlier\n"));
    const std::string fresh = dir.File("new.json");
    for (const std::string& path : {earlier, fresh}) {
        OutputFile output;
        ASSERT_EQ(output.OpenAppending(path), std::nullopt);
        EXPECT_TRUE(output.WritesInPlace());
        ASSERT_EQ(output.Write("{}\n"), std::nullopt);
        ASSERT_EQ(output.Flush(), std::nullopt);
        EXPECT_EQ(ScratchDir::Read(path), path == earlier ? "earlier\n{}\n" : "{}\n");
        ASSERT_EQ(output.Commit(), std::nullopt);
    }
    ::umask(previousMask);
    EXPECT_EQ(ModeOf(fresh) & 0777, 0644u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"live.json", "new.json"}));
}

// What a handler of SIGINT, SIGTERM or SIGHUP calls: it takes away the temporary files in
// flight, and only those.
TEST(OutputFile, SignalCleanupRemovesTemporaryFilesInFlight) {
    ScratchDir dir;
    const std::string committed = dir.File("done.csv");
    ASSERT_EQ(WriteFileAtomically(committed, "done\r\n"), std::nullopt);
    const std::string path = dir.Write("pass.json", std::string("earlier\n"));
    OutputFile output;
    ASSERT_EQ(output.Open(path), std::nullopt);
    ASSERT_EQ(output.Write("{}\n"), std::nullopt);
    const std::string temporary = output.TemporaryPath();
    ASSERT_TRUE(std::filesystem::exists(temporary));

    RemoveTemporaryOutputsOnSignal();

    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"done.csv", "pass.json"}));
    EXPECT_EQ(output.Commit(), "cannot write " + path + ": No such file or directory");
    EXPECT_EQ(ScratchDir::Read(path), "earlier\n");
    EXPECT_EQ(ScratchDir::Read(committed), "done\r\n");
}

} // namespace
} // namespace velkor::test
