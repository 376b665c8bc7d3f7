// velkor24-decode never destroys data: it refuses outputs that would overwrite a recording
// or one another, writes devices and FIFOs in place, leaves no temporary file when it is
// stopped, and shows no control characters to the terminal.

#include "BuildPaths.h"
#include "FolderWatch.h"
#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <regex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace velkor::test {
namespace {

mode_t TypeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> Contents(const ScratchFolder& folder) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : folder.FileNames())
        contents[name] = folder.Read(name);
    return contents;
}

struct RefusalCase {
    std::string title;
    // Run in a folder of c1.kss to c4.kss, latest -> c1.kss, old.csv, a.dat (a recording by
    // another name) and lim.ini.
    std::vector<std::string> arguments;
    std::string err;
    std::string standardInput{}; // a file of the folder; empty: none
};

class DecodeRefusesOutputs : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DecodeRefusesOutputs, BeforeAnythingIsReadOrWritten) {
    ScratchFolder folder;
    for (int n = 1; n <= 4; ++n)
        folder.Write("c" + std::to_string(n) + ".kss",
                     Frame(Kind0BodyWithChannel0(static_cast<std::uint16_t>(n))));
    std::filesystem::create_symlink("c1.kss", folder.Path() / "latest");
    folder.Write("old.csv", std::string("time;\r\n"));
    folder.Write("a.dat", Frame(Kind0BodyWithChannel0(5)));
    folder.Write("lim.ini", std::string("[kind0]\n3 = 6400 .. 8400\n"));
    const auto before = Contents(folder);

    ProcessSettings settings{folder.Path().string(), std::nullopt};
    if (!GetParam().standardInput.empty())
        settings.standardInput = folder / GetParam().standardInput;
    const ProcessResult run = RunDecoder(GetParam().arguments, settings);

    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Contents(folder), before) << "no file touched, none added";
    EXPECT_EQ(TypeOf(folder.Path() / "latest"), S_IFLNK);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRefusesOutputs,
    ::testing::Values(
        // The parser takes c1.kss for the report's FILE; c2.kss alone is the recording.
        RefusalCase{"report_file_left_out",
                    {"--report", "1", "c1.kss", "c2.kss"},
                    "velkor24-decode: output c1.kss (--report 1) is named like a recording (*.kss), so FILE "
                    "may have been left out; nothing was written\n"},
        RefusalCase{"csv_file_left_out",
                    {"--csv", "c3.kss", "c2.kss"},
                    "velkor24-decode: output c3.kss (--csv) is named like a recording (*.kss), so FILE may "
                    "have been left out; nothing was written\n"},
        RefusalCase{"output_is_the_recording",
                    {"--json", "c4.kss", "c4.kss"},
                    "velkor24-decode: output c4.kss (--json) is the recording c4.kss; nothing was written\n"},
        RefusalCase{
            "output_by_another_spelling",
            {"--listing", "./c2.kss", "c1.kss", "c2.kss"},
            "velkor24-decode: output ./c2.kss (--listing) is the recording c2.kss; nothing was written\n"},
        RefusalCase{"output_links_to_a_recording",
                    {"--csv", "latest", "c2.kss", "c1.kss"},
                    "velkor24-decode: output latest (--csv) is the recording c1.kss; nothing was written\n"},
        RefusalCase{"two_outputs_one_file",
                    {"--csv", "old.csv", "--report", "2", "./old.csv", "c1.kss"},
                    "velkor24-decode: outputs old.csv (--csv) and ./old.csv (--report 2) are the same file; "
                    "nothing was written\n"},
        // "-" reads standard input, here a file the output names too.
        RefusalCase{"output_is_standard_input",
                    {"--json", "a.dat", "-"},
                    "velkor24-decode: output a.dat (--json) is standard input; nothing was written\n",
                    "a.dat"},
        RefusalCase{"output_links_to_standard_input",
                    {"--listing", "latest", "c2.kss", "-"},
                    "velkor24-decode: output latest (--listing) is standard input; nothing was written\n",
                    "c1.kss"},
        RefusalCase{"output_is_the_limits_file",
                    {"--json", "./lim.ini", "--limits", "lim.ini", "c1.kss"},
                    "velkor24-decode: output ./lim.ini (--json) is the limits file lim.ini; nothing was "
                    "written\n"},
        RefusalCase{"two_outputs_one_new_name",
                    {"--json", "new.txt", "--listing", "new.txt", "c1.kss"},
                    "velkor24-decode: outputs new.txt (--json) and new.txt (--listing) are the same file; "
                    "nothing was written\n"}),
    [](const auto& info) { return info.param.title; });

// A FIFO is written in place (a reader is there before the decoder opens it), and a name
// of the decoder's own standard output writes there, byte for byte as "-" does.
TEST(DecodeInPlace, WritesFifoAndDescriptorNameWithoutReplacingThem) {
    ScratchFolder folder;
    const std::string recording = folder.Write("pass.kss", Frame(Kind0BodyWithChannel0(4100)));
    const std::string fifo = folder / "table.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const ProcessResult run = RunDecoder({"--csv", fifo, "--listing", "/proc/self/fd/1", recording});
    std::string table(8192, '\0');
    const ssize_t got = ::read(reader, table.data(), table.size());
    ::close(reader);
    table.resize(got > 0 ? static_cast<std::size_t>(got) : 0);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(Lines(table).size(), 2u);
    EXPECT_EQ(Lines(table)[1].rfind(";4100.00;", 0), 0u);
    EXPECT_EQ(run.out, RunDecoder({"--listing", "-", recording}).out);
    EXPECT_EQ(TypeOf(fifo), S_IFIFO);
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"pass.kss", "table.fifo"}));
}

TEST(DecodeInPlace, WritesDeviceNodeWithoutReplacingIt) {
    ScratchFolder folder;
    const std::string recording = folder.Write("pass.kss", Frame(Kind0BodyWithChannel0(1)));
    // A null device of the test's own (major 1, minor 3), never the system's.
    const std::string device = folder / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod is not allowed here: " << std::strerror(errno);
    if (const int fd = ::open(device.c_str(), O_WRONLY); fd < 0)
        GTEST_SKIP() << "device nodes do not work in this folder: " << std::strerror(errno);
    else
        ::close(fd);

    const ProcessResult run = RunDecoder({"--json", device, "--report", "1", device, recording});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(TypeOf(device), S_IFCHR);
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"null", "pass.kss"}));
}

// A reception time and a file name full of terminal controls: the summary and the messages
// show them escaped, an output keeps the recording's bytes (and guards the formula).
TEST(DecodeTerminalText, EscapesControlCharactersForPeopleButNotInOutputs) {
    ScratchFolder folder;
    const std::string rxTime = "=\x1b[2J\x9b"
                               "31m10:20:30";
    folder.Write("evil.kss", Concat({TimestampFrame(rxTime), Frame(Kind0BodyWithChannel0(1))}));
    const std::string missing = "gone\x1b]0;owned\x07.kss";
    const std::string settings = folder.Path().string();

    const ProcessResult summary = RunDecoder({"evil.kss", missing}, {settings, std::nullopt});
    EXPECT_EQ(summary.exitStatus, 1);
    EXPECT_EQ(summary.out,
              "evil.kss: 2 frames, 1 kind-0 beacon, 0 kind-1 beacons, 0 frames skipped\n"
              "gone\\x1b]0;owned\\x07.kss: cannot be read (No such file or directory); skipped\n"
              "total: 2 recordings, 2 frames, 1 kind-0 beacon, 0 kind-1 beacons, 0 frames skipped\n"
              "reception time: =\\x1b[2J\\x9b31m10:20:30 to =\\x1b[2J\\x9b31m10:20:30\n");
    EXPECT_EQ(
        summary.err,
        "velkor24-decode: gone\\x1b]0;owned\\x07.kss: cannot be read (No such file or directory); skipped\n");

    const ProcessResult usage =
        RunDecoder({"--decimal-separator", "\x1b", "evil.kss"}, {settings, std::nullopt});
    EXPECT_EQ(usage.err,
              "velkor24-decode: --decimal-separator: must be \".\" or \",\", not \"\\x1b\"; see --help\n");

    const ProcessResult table = RunDecoder({"--csv", "-", "evil.kss"}, {settings, std::nullopt});
    ASSERT_EQ(Lines(table.out).size(), 2u) << table.err;
    EXPECT_EQ(CsvFields(Lines(table.out)[1]).at(0), "'" + rxTime);
}

TEST(DecodeVersion, PrintsNameAndThreePartVersion) {
    const ProcessResult run = RunDecoder({"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(std::regex_match(run.out, std::regex("velkor24-decode [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << run.out;
    EXPECT_EQ(run.err, "");
}

// SIGTERM while the decoder writes a large listing: the temporary file goes, the earlier
// listing stays, and the decoder ends by that signal. The signal is sent the moment the
// temporary file appears (inotify); should the write still win the race (a very busy
// machine), no file is left beside the listing either, and the rest is skipped.
TEST(DecodeInterrupted, TerminationWhileWritingLeavesNoTemporaryFile) {
    ScratchFolder folder;
    const Bytes frame = Frame(Bytes(400, 0x55)); // listed, never a beacon
    Bytes recording;
    recording.reserve(frame.size() * 40000);
    for (int i = 0; i < 40000; ++i)
        recording.insert(recording.end(), frame.begin(), frame.end());
    folder.Write("big.kss", recording);
    folder.Write("listing.txt", std::string("earlier listing\r\n"));

    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.Path().c_str(), IN_CREATE), 0);
    bool signalled = false;
    const ProcessResult run = RunDecoder({"--listing", "listing.txt", "big.kss"},
                                         {folder.Path().string(), std::nullopt}, [&](int processId) {
                                             pollfd created{watch, POLLIN, 0};
                                             if (::poll(&created, 1, 60000) == 1) {
                                                 ::kill(processId, SIGTERM);
                                                 signalled = true;
                                             }
                                         });
    ::close(watch);

    ASSERT_TRUE(signalled) << "no temporary file appeared: " << run.err;
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"big.kss", "listing.txt"}));
    if (run.exitStatus == 0 || folder.Read("listing.txt") != "earlier listing\r\n")
        GTEST_SKIP() << "the listing was written before the signal arrived";
    EXPECT_EQ(run.signal, SIGTERM) << "ended by the signal itself, exit status " << run.exitStatus;
}

// A recording whose listing takes a while to write: 40000 frames, listed, never beacons.
std::string WriteLongListingRecording(const ScratchFolder& folder) {
    const Bytes frame = Frame(Bytes(400, 0x55));
    Bytes recording;
    recording.reserve(frame.size() * 40000);
    for (int i = 0; i < 40000; ++i)
        recording.insert(recording.end(), frame.begin(), frame.end());
    return folder.Write("big.kss", recording);
}

struct SignalCase {
    std::string title;
    int signal;
};

const std::vector<SignalCase> kEndingSignals = {{"SIGINT", SIGINT},   {"SIGTERM", SIGTERM},
                                                {"SIGHUP", SIGHUP},   {"SIGQUIT", SIGQUIT},
                                                {"SIGPIPE", SIGPIPE}, {"SIGXFSZ", SIGXFSZ}};

class DecodeEndedBySignal : public ::testing::TestWithParam<SignalCase> {};

// Each signal that ends a process, sent the moment the listing's temporary file appears:
// the decoder ends by that signal, silently, and leaves nothing beside the recording.
TEST_P(DecodeEndedBySignal, WhileWritingLeavesNoTemporaryFile) {
    ScratchFolder folder;
    WriteLongListingRecording(folder);
    const FolderWatch watch(folder.Path());
    bool signalled = false;
    const ProcessResult run = RunDecoder({"--listing", "listing.txt", "big.kss"},
                                         {folder.Path().string(), std::nullopt}, [&](int processId) {
                                             if (watch.WaitForNewFile(60000)) {
                                                 ::kill(processId, GetParam().signal);
                                                 signalled = true;
                                             }
                                         });

    ASSERT_TRUE(signalled) << "no temporary file appeared: " << run.err;
    if (run.exitStatus == 0) {
        EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"big.kss", "listing.txt"}));
        GTEST_SKIP() << "the listing was written before the signal arrived";
    }
    EXPECT_EQ(run.signal, GetParam().signal) << "exit status " << run.exitStatus;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"big.kss"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, DecodeEndedBySignal, ::testing::ValuesIn(kEndingSignals),
                         [](const auto& info) { return info.param.title; });

// The JSON lines go to a reader that leaves after 10 bytes while the listing is still a
// temporary file: the decoder ends by SIGPIPE as any program in a pipe does, says nothing,
// and leaves no listing, whole or in part.
TEST(DecodeClosedOutput, ReaderGoneEndsTheRunQuietlyAndLeavesNoTemporaryFile) {
    ScratchFolder folder;
    const Bytes frame = Frame(Kind0BodyWithChannel0(7000));
    Bytes recording;
    for (int i = 0; i < 1000; ++i) // a full table: JSON lines far beyond what a pipe holds
        recording.insert(recording.end(), frame.begin(), frame.end());
    folder.Write("big.kss", recording);

    const ProcessResult run = RunProcess(
        "/bin/bash",
        {"-c", "\"$0\" --json - --listing o.lst big.kss | head -c 10; echo \"${PIPESTATUS[0]}\" >&2",
         velkor::build::decodeProgram},
        {folder.Path().string(), std::nullopt});

    EXPECT_EQ(run.out.size(), 10u);
    EXPECT_EQ(run.err, std::to_string(128 + SIGPIPE) + "\n") << "ended by SIGPIPE, nothing said";
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"big.kss"}));
}

} // namespace
} // namespace velkor::test
