// A reader who may not write the archive (another user; its folder shut to them or open to
// all): info and export read it as root made it, and leave the folder and the file as they
// were: no -wal, -shm or -journal of theirs. A writer at work is seen through its WAL.
#include "ArchiveTestSupport.h"
#include "BuildPaths.h"
#include "ProcessDeadline.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char* const kPass1 = "velkor24-2026-03-14-pass1.kss";
const char* const kPass2 = "velkor24-2026-03-14-pass2.kss";

// velkor24-archive run as nobody, without root's groups.
ProcessResult RunAsNobody(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                     velkor::build::archiveProgram};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunWithin(30s, "/usr/bin/setpriv", command);
}

struct ReaderCase {
    std::string title;
    fs::perms folder; // of the archive's folder, owned by root
    std::vector<std::string> command;
    bool writerAtWork;    // root holds the archive open for writing with pass 2 in its WAL
    std::string expected; // a line of the output
};

const ReaderCase kReaderCases[] = {
    {"info_folder_shut", fs::perms(0755), {"info"}, false, "receptions: 90"},
    {"info_folder_open", fs::perms(0777), {"info"}, false, "receptions: 90"},
    {"export_folder_shut", fs::perms(0755), {"export", "--kind", "1"}, false, "2026-03-14 10:02:09;"},
    {"export_folder_open", fs::perms(0777), {"export", "--kind", "1"}, false, "2026-03-14 10:02:09;"},
    {"info_writer_at_work_folder_shut", fs::perms(0755), {"info"}, true, "receptions: 173"},
    {"info_writer_at_work_folder_open", fs::perms(0777), {"info"}, true, "receptions: 173"},
};

// The names in folder with each file's owner and bytes.
std::map<std::string, std::pair<unsigned, std::string>> Contents(const fs::path& folder) {
    std::map<std::string, std::pair<unsigned, std::string>> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat found {};
        ::stat(entry.path().c_str(), &found);
        contents[entry.path().filename().string()] = {found.st_uid, ReadBytes(entry.path().string())};
    }
    return contents;
}

class ArchiveReaders : public testing::TestWithParam<ReaderCase> {};

TEST_P(ArchiveReaders, ReadWithoutWriteAccessAndLeaveNothingBehind) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the reader as another user";
    const ReaderCase& c = GetParam();
    ScratchFolder scratch;
    fs::permissions(scratch.Path(), fs::perms(0755));
    const fs::path folder = scratch.Path() / "share";
    fs::create_directory(folder);
    const std::string path = (folder / "archive.sqlite").string();
    std::unique_ptr<SqliteArchive> writer = OpenWritable(path);
    Import(*writer, Samples(kPass1));
    if (c.writerAtWork) {
        // The writer's connection stays open, so pass 2 stays in its WAL beside the file.
        Import(*writer, Samples(kPass2));
        ASSERT_TRUE(fs::exists(path + "-wal"));
    } else {
        writer.reset();
    }
    fs::permissions(folder, c.folder);
    const auto before = Contents(folder);

    std::vector<std::string> arguments{"--archive", path};
    arguments.insert(arguments.end(), c.command.begin(), c.command.end());
    const ProcessResult run = RunAsNobody(arguments);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.starts_with(c.expected); }),
              lines.end())
        << run.out;
    EXPECT_TRUE(Contents(folder) == before) << "the reader changed the folder or the archive";

    // Root's own reading of the archive, for the whole output.
    writer.reset();
    const ProcessResult own = RunWithin(30s, velkor::build::archiveProgram, arguments);
    ASSERT_EQ(own.exitStatus, 0) << own.err;
    if (c.command.front() == "export") {
        EXPECT_EQ(run.out, own.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveReaders, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.title; });

} // namespace
} // namespace velkor::test
