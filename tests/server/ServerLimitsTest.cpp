// What the server does about clients that ask too much: a body past its limit, a request
// left half sent, more connections than it serves at once; and how it starts and refuses to.
#include "BuildPaths.h"
#include "ProcessRunner.h"
#include "ServerProcess.h"
#include "SubmissionClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace velkor::test {
namespace {

using Clock = std::chrono::steady_clock;

// A client that connects, sends bytes (by default the start of a request) and then says
// nothing more.
class RawClient {
public:
    explicit RawClient(int port, const std::string& bytes = kHalfRequest) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
        // The server may close before it has read everything: what it did not take is lost.
        ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    ~RawClient() { ::close(socket_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Waits for the server to close the connection (whatever it answers first), up to limit.
    bool ClosedWithin(std::chrono::seconds limit) {
        timeval wait{static_cast<time_t>(limit.count()), 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[512];
        for (;;) {
            const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
            if (got == 0)
                return true;
            if (got < 0)
                return errno == ECONNRESET;
        }
    }

    static inline const std::string kHalfRequest =
        "POST /api/telemetry/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: 500\r\n\r\nnoradID=";

private:
    int socket_ = -1;
};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(ServerLimits, TenMegabyteBodyIsRefusedAndTheServerServesOn) {
    ScratchFolder folder;
    ServerProcess server(folder, folder / "team.sqlite");
    const std::string huge(10 * 1024 * 1024, 'a');
    for (const std::string type : {"application/x-www-form-urlencoded", "application/octet-stream"}) {
        const Answer answer = SubmissionClient(server.Port()).PostBody("/api/telemetry/", huge, type);
        // The server may close before the client has sent it all: then no answer arrives.
        if (answer.status != 0) {
            EXPECT_EQ(answer.status, 413) << type;
            EXPECT_EQ(answer.body, "request body too large: at most 65536 bytes, a form at most 8192\n")
                << type;
        }
    }
    EXPECT_EQ(SubmissionClient(server.Port()).Post(BeaconFields(GeneratedBeacons(1, 0).front())).status, 201);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
}

TEST(ServerLimits, HalfSentRequestIsCutOffWhileOthersAreServed) {
    ScratchFolder folder;
    const std::vector<Bytes> beacons = GeneratedBeacons(3, 0);
    ServerProcess server(folder, folder / "team.sqlite", {"--client-timeout", "2"});
    const Clock::time_point start = Clock::now();
    RawClient slow(server.Port());
    SubmissionClient other(server.Port());
    for (const Bytes& beacon : beacons)
        EXPECT_EQ(other.Post(BeaconFields(beacon)).status, 201);
    EXPECT_LT(SecondsSince(start), 1.5) << "the others waited for the slow client";
    EXPECT_TRUE(slow.ClosedWithin(std::chrono::seconds(10)));
    EXPECT_GE(SecondsSince(start), 1.9) << "cut off before its time";
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
}

// Two connections served at once: a third client waits until a silent one is cut off.
TEST(ServerLimits, ClientsBeyondTheConnectionBoundWaitTheirTurn) {
    ScratchFolder folder;
    ServerProcess server(folder, folder / "team.sqlite", {"--client-timeout", "1", "--connections", "2"});
    const Clock::time_point start = Clock::now();
    RawClient first(server.Port());
    RawClient second(server.Port());
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // both taken by the server
    EXPECT_EQ(SubmissionClient(server.Port()).Post(BeaconFields(GeneratedBeacons(1, 0).front())).status, 201);
    EXPECT_GE(SecondsSince(start), 0.9) << "a third connection was served beside two";
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
}

// A crowd connecting at the same instant (screens reloading after a restart) is taken in at
// once: a connection request the server's queue has no room for is dropped, and the client's
// system sends it again only a second later.
TEST(ServerLimits, CrowdConnectingAtOnceIsTakenInAtOnce) {
    ScratchFolder folder;
    ServerProcess server(folder, folder / "team.sqlite");
    constexpr int kClients = 200;
    std::vector<pollfd> clients;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int n = 0; n < kClients; ++n) {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(client, 0);
        ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        clients.push_back({client, POLLOUT, 0});
    }
    const Clock::time_point start = Clock::now();
    int connected = 0;
    for (pollfd& client : clients) {
        const int left = std::max(0, 700 - static_cast<int>(SecondsSince(start) * 1000));
        int failure = 0;
        socklen_t length = sizeof failure;
        if (::poll(&client, 1, left) == 1 &&
            ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0)
            ++connected;
        ::close(client.fd);
    }
    EXPECT_EQ(connected, kClients) << "within 0.7 s, before a dropped request is sent again";
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
}

class ServerSignal : public testing::TestWithParam<std::pair<int, std::string>> {};

// With a station's kept-alive connection idle: the stop waits for it at most its 2 s, not the
// client timeout's 30 (the bound leaves room for a loaded machine).
TEST_P(ServerSignal, EndsWithZeroAndSaysWhatItStored) {
    ScratchFolder folder;
    ServerProcess server(folder, folder / "team.sqlite", {"--client-timeout", "30"});
    SubmissionClient client(server.Port());
    EXPECT_EQ(client.Post(BeaconFields(GeneratedBeacons(1, 0).front())).status, 201);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(server.Stop(GetParam().first), 0) << server.Errors();
    EXPECT_LT(SecondsSince(start), 12.0);
    EXPECT_NE(server.Errors().find("ended by " + GetParam().second +
                                   "; receptions stored: 1 (new beacons 1, known before 0)\n"),
              std::string::npos)
        << server.Errors();
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerSignal,
                         testing::Values(std::pair<int, std::string>{SIGTERM, "SIGTERM"},
                                         std::pair<int, std::string>{SIGINT, "SIGINT"}),
                         [](const auto& info) { return info.param.second; });

struct GarbageCase {
    std::string name;
    std::string bytes;
};

const std::vector<GarbageCase> kGarbage = {
    {"BinaryJunk", std::string("\x00\xff\xc0\r\n\r\n\x01\x02", 10)},
    {"NoVersion", "POST /api/telemetry/\r\n\r\n"},
    {"NegativeLength", "POST /api/telemetry/ HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n"},
    {"HugeLength",
     "POST /api/telemetry/ HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\n"},
    {"BadChunks", "POST /api/telemetry/ HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nZZZ\r\n"},
    {"EndlessHeader", "GET / HTTP/1.1\r\nX-Long: " + std::string(200000, 'a')},
    {"ThousandHeaders",
     [] {
         std::string request = "POST /api/telemetry/ HTTP/1.1\r\n";
         for (int i = 0; i < 1000; ++i)
             request += "X-" + std::to_string(i) + ": y\r\n";
         return request + "\r\n";
     }()},
};

class ServerGarbage : public testing::TestWithParam<GarbageCase> {};

TEST_P(ServerGarbage, IsRefusedOrDroppedAndTheServerServesOn) {
    ScratchFolder folder;
    ServerProcess server(folder, folder / "team.sqlite", {"--client-timeout", "1"});
    {
        RawClient garbage(server.Port(), GetParam().bytes);
        EXPECT_TRUE(garbage.ClosedWithin(std::chrono::seconds(5)));
    }
    EXPECT_EQ(SubmissionClient(server.Port()).Post(BeaconFields(GeneratedBeacons(1, 0).front())).status, 201);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
}

INSTANTIATE_TEST_SUITE_P(Requests, ServerGarbage, testing::ValuesIn(kGarbage),
                         [](const testing::TestParamInfo<GarbageCase>& info) { return info.param.name; });

struct StartCase {
    std::string name;
    std::vector<std::string> arguments; // after the program; ARCHIVE is the scratch archive
    int exitStatus;
    std::string err;
};

const std::vector<StartCase> kStarts = {
    {"ListenWithoutPort",
     {"--archive", "ARCHIVE", "--listen", "127.0.0.1"},
     2,
     "velkor24-server: --listen: needs HOST:PORT, as 127.0.0.1:8080; see --help\n"},
    {"ListenPortTooLarge",
     {"--archive", "ARCHIVE", "--listen", "127.0.0.1:65536"},
     2,
     "velkor24-server: --listen: port \"65536\" is not a number from 0 to 65535; see --help\n"},
    {"NoArchive", {"--listen", "127.0.0.1:0"}, 2, "velkor24-server: --archive is required; see --help\n"},
    {"ArchiveIsAFolder", {"--archive", "FOLDER", "--listen", "127.0.0.1:0"}, 1, ""},
    {"AddressNotHere",
     {"--archive", "ARCHIVE", "--listen", "192.0.2.1:8080"},
     1,
     "velkor24-server: cannot listen on 192.0.2.1:8080 (Cannot assign requested address)\n"},
};

class ServerStart : public testing::TestWithParam<StartCase> {};

TEST_P(ServerStart, RefusesWithItsExitStatus) {
    ScratchFolder folder;
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "ARCHIVE")
            argument = folder / "team.sqlite";
        if (argument == "FOLDER")
            argument = folder.Path().string();
    }
    const ProcessResult result = RunProcess(velkor::build::serverProgram, arguments);
    EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.err;
    if (!GetParam().err.empty())
        EXPECT_EQ(result.err, GetParam().err);
    else
        EXPECT_EQ(result.err.find("velkor24-server: " + folder.Path().string()), 0U) << result.err;
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ServerStart, testing::ValuesIn(kStarts),
                         [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

} // namespace
} // namespace velkor::test

namespace velkor::test {
namespace {

// An archive on a database server that cannot be reached (or is not built in): refused with
// status 1, and the URI's password never printed.
TEST(ServerStartDatabase, RefusesWithoutShowingThePassword) {
    const ProcessResult result = RunProcess(
        velkor::build::serverProgram,
        {"--archive", "postgresql://station:s3cret@127.0.0.1:1/velkor", "--listen", "127.0.0.1:0"});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(result.err.find("velkor24-server: postgresql://station:***@127.0.0.1:1/velkor"), 0U)
        << result.err;
    EXPECT_EQ(result.err.find("s3cret"), std::string::npos) << result.err;
}

} // namespace
} // namespace velkor::test
