// velkor24-archive export writes through the same output code as velkor24-decode: it refuses
// an output that is the archive it reads, writes devices and FIFOs in place, keeps a replaced
// file's rights and owner, and leaves no temporary file when a signal ends it.
#include "ArchiveTestSupport.h"
#include "BuildPaths.h"
#include "FolderWatch.h"
#include "ProcessRunner.h"
#include "SynthRecording.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace velkor::test {
namespace {

ProcessResult RunArchive(const std::vector<std::string>& arguments, const ProcessSettings& settings = {},
                         const WhileRunning& whileRunning = {}) {
    return RunProcess(velkor::build::archiveProgram, arguments, settings, whileRunning);
}

void ImportInto(const std::string& archive, const std::string& recording) {
    const ProcessResult run = RunArchive({"--archive", archive, "import", recording});
    if (run.exitStatus != 0)
        throw std::runtime_error("import failed: " + run.err);
}

mode_t TypeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Every entry of the folder with its bytes (a link's: those of the file it leads to).
std::map<std::string, std::string> Contents(const ScratchFolder& folder) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : folder.FileNames())
        contents[name] = folder.Read(name);
    return contents;
}

// The folder's names but the archive's own files (a reading export may leave SQLite's -wal
// and -shm beside it).
std::vector<std::string> NamesBesideArchive(const ScratchFolder& folder) {
    std::vector<std::string> names = folder.FileNames();
    std::erase_if(names, [](const std::string& name) { return name.rfind("archive.sqlite", 0) == 0; });
    return names;
}

struct RefusalCase {
    std::string title;
    // Run in a folder of archive.sqlite (the first sample), the links latest.sqlite and
    // velkor24-2026-03-14.csv to it, and old.csv.
    std::vector<std::string> arguments;
    std::string err; // "@" stands for the folder's path with every link resolved
};

class ArchiveRefusesOutputs : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ArchiveRefusesOutputs, BeforeTheArchiveIsOpened) {
    ScratchFolder folder;
    ImportInto(folder / "archive.sqlite", Samples("velkor24-2026-03-14-pass1.kss"));
    std::filesystem::create_symlink("archive.sqlite", folder.Path() / "latest.sqlite");
    std::filesystem::create_symlink("archive.sqlite", folder.Path() / "velkor24-2026-03-14.csv");
    folder.Write("old.csv", std::string("time;\r\n"));
    const auto before = Contents(folder);

    const ProcessResult run = RunArchive(GetParam().arguments, {folder.Path().string(), std::nullopt});

    const std::string resolved = std::filesystem::canonical(folder.Path()).string();
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, std::regex_replace(GetParam().err, std::regex("@"), resolved));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Contents(folder), before) << "no file touched, none added";
    EXPECT_EQ(TypeOf(folder.Path() / "latest.sqlite"), S_IFLNK);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveRefusesOutputs,
    ::testing::Values(
        RefusalCase{"csv_is_the_archive",
                    {"--archive", "archive.sqlite", "export", "--csv", "archive.sqlite"},
                    "velkor24-archive: output archive.sqlite (--csv) is the archive archive.sqlite; nothing "
                    "was written\n"},
        RefusalCase{"json_by_another_spelling",
                    {"--archive", "archive.sqlite", "export", "--json", "./archive.sqlite"},
                    "velkor24-archive: output ./archive.sqlite (--json) is the archive archive.sqlite; "
                    "nothing was written\n"},
        RefusalCase{"output_links_to_the_archive",
                    {"export", "--csv", "latest.sqlite", "--archive", "archive.sqlite"},
                    "velkor24-archive: output latest.sqlite (--csv) is the archive archive.sqlite; nothing "
                    "was written\n"},
        RefusalCase{"archive_given_through_a_link",
                    {"--archive", "latest.sqlite", "export", "--json", "archive.sqlite"},
                    "velkor24-archive: output archive.sqlite (--json) is the archive latest.sqlite; nothing "
                    "was written\n"},
        RefusalCase{"output_is_the_write_ahead_log",
                    {"--archive", "archive.sqlite", "export", "--csv", "archive.sqlite-wal"},
                    "velkor24-archive: output archive.sqlite-wal (--csv) is the archive's journal "
                    "archive.sqlite-wal; nothing was written\n"},
        RefusalCase{"write_ahead_log_of_the_linked_archive",
                    {"--archive", "latest.sqlite", "export", "--json", "archive.sqlite-wal"},
                    "velkor24-archive: output archive.sqlite-wal (--json) is the archive's journal "
                    "@/archive.sqlite-wal; nothing was written\n"},
        RefusalCase{"day_file_folder_holds_the_archive",
                    {"--archive", "velkor24-2026-03-14.csv", "export", "--split-by-day", "."},
                    "velkor24-archive: output folder . (--split-by-day) holds the archive "
                    "velkor24-2026-03-14.csv; nothing was written\n"}),
    [](const auto& info) { return info.param.title; });

// A FIFO gets the export's bytes (a reader is there before the export opens it); a null
// device of the test's own stays a device.
TEST(ArchiveExportInPlace, WritesFifoAndDeviceWithoutReplacingThem) {
    ScratchFolder folder;
    const std::string archive = folder / "archive.sqlite";
    ImportInto(archive, Samples("velkor24-2026-03-14-pass1.kss"));
    ASSERT_EQ(RunArchive({"--archive", archive, "export", "--csv", folder / "file.csv"}).exitStatus, 0);
    const std::string fifo = folder / "table.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const ProcessResult run = RunArchive({"--archive", archive, "export", "--csv", fifo});
    std::string table(1 << 16, '\0'); // the sample's table is well below what a pipe holds
    const ssize_t got = ::read(reader, table.data(), table.size());
    ::close(reader);
    table.resize(got > 0 ? static_cast<std::size_t>(got) : 0);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(table, folder.Read("file.csv"));
    EXPECT_EQ(TypeOf(fifo), S_IFIFO);

    const std::string device = folder / "null"; // major 1, minor 3, never the system's
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod is not allowed here: " << std::strerror(errno);
    if (const int fd = ::open(device.c_str(), O_WRONLY); fd < 0)
        GTEST_SKIP() << "device nodes do not work in this folder: " << std::strerror(errno);
    else
        ::close(fd);
    const ProcessResult null = RunArchive({"--archive", archive, "export", "--json", device});
    EXPECT_EQ(null.exitStatus, 0) << null.err;
    EXPECT_EQ(TypeOf(device), S_IFCHR);
    EXPECT_EQ(NamesBesideArchive(folder), (std::vector<std::string>{"file.csv", "null", "table.fifo"}));
}

struct ReplaceCase {
    std::string title;
    std::string program;
    std::vector<std::string> arguments; // run in a folder of archive.sqlite and pass.kss; out.txt is replaced
};

class ReplacedOutput : public ::testing::TestWithParam<ReplaceCase> {};

// A replaced output keeps the permission bits it had and, when root replaces it, its owner.
TEST_P(ReplacedOutput, KeepsItsRightsAndOwner) {
    ScratchFolder folder;
    folder.Write("pass.kss", ReadBytes(Samples("velkor24-2026-03-14-pass1.kss")));
    ImportInto(folder / "archive.sqlite", folder / "pass.kss");
    const std::string out = folder.Write("out.txt", std::string("earlier\n"));
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(out.c_str(), 1234, 2345), 0);
    }

    const ProcessResult run =
        RunProcess(GetParam().program, GetParam().arguments, {folder.Path().string(), std::nullopt});

    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(folder.Read("out.txt"), "earlier\n");
    struct stat info {};
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesBesideArchive(folder), (std::vector<std::string>{"out.txt", "pass.kss"}));
    if (!root)
        GTEST_SKIP() << "only root may give a file away; the owner is not checked";
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 2345u);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ReplacedOutput,
    ::testing::Values(
        ReplaceCase{"archive_csv",
                    velkor::build::archiveProgram,
                    {"--archive", "archive.sqlite", "export", "--csv", "out.txt"}},
        ReplaceCase{"archive_json",
                    velkor::build::archiveProgram,
                    {"--archive", "archive.sqlite", "export", "--json", "out.txt"}},
        ReplaceCase{"decoder_listing", velkor::build::decodeProgram, {"--listing", "out.txt", "pass.kss"}}),
    [](const auto& info) { return info.param.title; });

struct ExportMode {
    std::string title;
    std::vector<std::string> arguments; // after "export", run in an empty folder "out"
};

struct SignalCase {
    std::string title;
    int signal;
};

const ExportMode kExportModes[] = {
    {"csv", {"--csv", "e.csv"}}, {"json", {"--json", "e.json"}}, {"split_by_day", {"--split-by-day", "."}}};

const SignalCase kEndingSignals[] = {{"SIGINT", SIGINT},   {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
                                     {"SIGQUIT", SIGQUIT}, {"SIGPIPE", SIGPIPE}, {"SIGXFSZ", SIGXFSZ}};

class ArchiveExportEndedBySignal : public ::testing::TestWithParam<std::tuple<ExportMode, SignalCase>> {
protected:
    // One large archive for every case: 40000 beacons over several days.
    static void SetUpTestSuite() {
        shared_ = new ScratchFolder;
        synth::SynthOptions options;
        options.seed = 5;
        options.kind0Beacons = 30000;
        options.kind1Beacons = 10000;
        options.passes = 40;
        ImportInto(*shared_ / "large.sqlite", shared_->Write("large.kss", synth::MakeRecording(options)));
    }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    static std::string Archive() { return *shared_ / "large.sqlite"; }

private:
    static ScratchFolder* shared_;
};

ScratchFolder* ArchiveExportEndedBySignal::shared_ = nullptr;

// The signal is sent the moment the first temporary file appears: the export ends by that
// signal, silently, and leaves no temporary file (day files finished before it stay).
TEST_P(ArchiveExportEndedBySignal, WhileWritingLeavesNoTemporaryFile) {
    const ExportMode& mode = std::get<0>(GetParam());
    const SignalCase& ending = std::get<1>(GetParam());
    ScratchFolder folder;
    std::vector<std::string> arguments{"--archive", Archive(), "export"};
    arguments.insert(arguments.end(), mode.arguments.begin(), mode.arguments.end());
    const FolderWatch watch(folder.Path());
    bool signalled = false;
    const ProcessResult run =
        RunArchive(arguments, {folder.Path().string(), std::nullopt}, [&](int processId) {
            if (watch.WaitForNewFile(60000)) {
                ::kill(processId, ending.signal);
                signalled = true;
            }
        });

    ASSERT_TRUE(signalled) << "no temporary file appeared: " << run.err;
    const std::regex finished("e\\.csv|e\\.json|velkor24-[0-9]{4}-[0-9]{2}-[0-9]{2}\\.csv");
    for (const std::string& name : folder.FileNames())
        EXPECT_TRUE(std::regex_match(name, finished)) << name << " left behind";
    if (run.exitStatus == 0)
        GTEST_SKIP() << "the export was written before the signal arrived";
    EXPECT_EQ(run.signal, ending.signal) << "exit status " << run.exitStatus;
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, ArchiveExportEndedBySignal,
                         ::testing::Combine(::testing::ValuesIn(kExportModes),
                                            ::testing::ValuesIn(kEndingSignals)),
                         [](const auto& info) {
                             return std::get<0>(info.param).title + "_" + std::get<1>(info.param).title;
                         });

} // namespace
} // namespace velkor::test
