// Archive paths that name no regular file: a FIFO, a folder, a socket, a device, a link to
// nothing. Each is refused at once with what it is, by every command and by a live run's
// archive writer, and nothing is made beside it.
#include "ArchiveTestSupport.h"
#include "BuildPaths.h"
#include "ProcessDeadline.h"
#include "archive/ArchivePlace.h"

#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velkor::test {
namespace {

using namespace std::chrono_literals;

// A listening-less Unix socket bound at path; stays while the test runs.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot bind a socket at " + path);
    }
    ~BoundSocket() { ::close(fd_); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

private:
    int fd_;
};

struct PlaceCase {
    std::string title;
    std::function<std::string(const ScratchFolder&)> make; // returns the archive path
    std::string what;                                      // "a FIFO": the message says "is a FIFO, ..."
};

const PlaceCase kPlaceCases[] = {
    {"fifo",
     [](const ScratchFolder& f) {
         if (::mkfifo((f / "archive.sqlite").c_str(), 0644) != 0)
             throw std::runtime_error("mkfifo failed");
         return f / "archive.sqlite";
     },
     "a FIFO"},
    {"folder",
     [](const ScratchFolder& f) {
         std::filesystem::create_directory(f / "archive.sqlite");
         return f / "archive.sqlite";
     },
     "a folder"},
    {"link_to_nothing",
     [](const ScratchFolder& f) {
         std::filesystem::create_symlink(f / "gone.sqlite", f / "archive.sqlite");
         return f / "archive.sqlite";
     },
     "a symbolic link to nothing"},
    {"device", [](const ScratchFolder&) { return std::string("/dev/null"); }, "a device"},
};

struct Command {
    std::string title;
    std::vector<std::string> arguments; // after --archive PATH
};

const Command kCommands[] = {
    {"import", {"import", Samples("velkor24-2026-03-14-pass1.kss")}},
    {"info", {"info"}},
    {"export", {"export", "--json", "-"}},
};

// /dev/null-journal is what SQLite makes when it takes /dev/null for a database; a run that
// made it is told, and it is removed again.
bool RemoveDevNullJournal() {
    std::error_code error;
    return std::filesystem::remove("/dev/null-journal", error);
}

class ArchivePlaces : public testing::TestWithParam<PlaceCase> {};

TEST_P(ArchivePlaces, AreRefusedByEveryCommandAtOnceAndNothingIsMadeBesideThem) {
    for (const Command& command : kCommands) {
        ScratchFolder folder;
        const std::string path = GetParam().make(folder);
        const std::vector<std::string> before = folder.FileNames();
        std::vector<std::string> arguments{"--archive", path};
        arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
        const ProcessResult run = RunWithin(20s, velkor::build::archiveProgram, arguments);
        EXPECT_EQ(run.signal, 0) << command.title << ": hung, killed";
        EXPECT_EQ(run.exitStatus, 1) << command.title;
        EXPECT_EQ(run.err, "velkor24-archive: " + path + ": is " + GetParam().what +
                               ", not an archive file; left as it is\n")
            << command.title;
        EXPECT_EQ(run.out, "") << command.title;
        EXPECT_EQ(folder.FileNames(), before) << command.title;
        EXPECT_FALSE(RemoveDevNullJournal()) << command.title << " made /dev/null-journal";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchivePlaces, testing::ValuesIn(kPlaceCases),
                         [](const testing::TestParamInfo<PlaceCase>& info) { return info.param.title; });

// The library's own answer, for both ways of opening, a socket among the places.
TEST(ArchivePlaces, OpenRefusesEveryPlaceButAFileOrNothing) {
    ScratchFolder folder;
    const BoundSocket socket(folder / "socket.sqlite");
    const std::pair<std::string, std::string> kPlaces[] = {
        {folder / "socket.sqlite", "a socket"},
        {folder.Path().string(), "a folder"},
        {"/dev/null", "a device"},
    };
    for (const auto& [path, what] : kPlaces) {
        for (const bool writable : {false, true}) {
            const auto archive = SqliteArchive::Open(path, {writable});
            ASSERT_FALSE(archive) << path;
            EXPECT_EQ(archive.Error().Message(),
                      path + ": is " + what + ", not an archive file; left as it is");
        }
    }
    EXPECT_FALSE(RemoveDevNullJournal());
    // A link to an archive is that archive.
    const std::string real = folder / "real.sqlite";
    Import(*OpenWritable(real), Samples("velkor24-2026-03-14-pass1.kss"));
    std::filesystem::create_symlink(real, folder / "link.sqlite");
    const auto linked = SqliteArchive::Open(folder / "link.sqlite", {false});
    ASSERT_TRUE(linked) << linked.Error().Message();
    EXPECT_EQ(InfoOf(**linked).receptions, 90);
    const auto place = LookAtArchivePlace(folder / "missing/archive.sqlite");
    ASSERT_TRUE(place);
    EXPECT_EQ(*place, ArchivePlace::Nothing);
}

// A live run's writer opens the archive on a thread of its own: refused at once, the run
// says so and still ends on SIGTERM. Nothing listens at the endpoint; reception keeps trying.
TEST(ArchivePlaces, LiveRunWithAFifoForArchiveSaysSoAndEndsOnSigterm) {
    ScratchFolder folder;
    const std::string fifo = folder / "archive.sqlite";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const ProcessResult run = RunWithin(20s, velkor::build::decodeProgram,
                                        {"--listen", "127.0.0.1:1", "--archive", fifo}, [](int processId) {
                                            std::this_thread::sleep_for(1500ms);
                                            ::kill(processId, SIGTERM);
                                        });
    EXPECT_NE(run.signal, SIGKILL) << "hung, killed: " << run.err;
    EXPECT_NE(run.err.find("velkor24-decode: archive: " + fifo +
                           ": is a FIFO, not an archive file; left as it is; reception goes on\n"),
              std::string::npos)
        << run.err;
}

} // namespace
} // namespace velkor::test
