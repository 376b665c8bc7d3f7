// The dashboard as velkor24-server serves it: beside the submissions on one port, on an
// address of its own (--read-listen), or alone (--read-only), each run as a real process.
#include "ScratchFolder.h"
#include "ServerProcess.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

struct ReadSideCase {
    const char* name;
    std::vector<std::string> arguments;
    bool pageOnFirstPort;  // GET / on --listen
    bool takesSubmissions; // POST /api/telemetry/ on --listen is a route
    bool readPortOfItsOwn; // a second line in the port file
};

std::ostream& operator<<(std::ostream& out, const ReadSideCase& c) {
    return out << c.name;
}

const ReadSideCase kCases[] = {
    {"beside", {}, true, true, false},
    {"read_listen", {"--read-listen", "127.0.0.1:0"}, false, true, true},
    {"read_only", {"--read-only"}, true, false, false},
};

int SecondPort(const ScratchFolder& folder) {
    std::ifstream in(folder / "server-port");
    int first = 0;
    int second = 0;
    in >> first >> second;
    return second;
}

class ServerReadSide : public testing::TestWithParam<ReadSideCase> {};

TEST_P(ServerReadSide, ServesThePageWhereAsked) {
    const ReadSideCase& c = GetParam();
    ScratchFolder folder;
    const std::string archive = folder / "archive.sqlite";
    ServerProcess server(folder, archive, c.arguments);
    httplib::Client first("127.0.0.1", server.Port());

    const auto page = first.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, c.pageOnFirstPort ? 200 : 404);
    // A form without the SiDS fields: refused by the collector (400), or no such route (404).
    const auto post = first.Post("/api/telemetry/", "x=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status == 404, !c.takesSubmissions) << post->status << " " << post->body;

    if (c.readPortOfItsOwn) {
        httplib::Client read("127.0.0.1", SecondPort(folder));
        const auto readPage = read.Get("/");
        ASSERT_TRUE(readPage);
        EXPECT_EQ(readPage->status, 200);
        EXPECT_NE(readPage->get_header_value("Content-Security-Policy").find("script-src 'self'"),
                  std::string::npos);
        const auto readPost = read.Post("/api/telemetry/", "x=1", "application/x-www-form-urlencoded");
        ASSERT_TRUE(readPost);
        EXPECT_EQ(readPost->status, 404);
    }
    // The read side alone never makes or writes the archive: until it is there, the API says
    // so; a collector makes it at start.
    httplib::Client reader("127.0.0.1", c.readPortOfItsOwn ? SecondPort(folder) : server.Port());
    const auto latest = reader.Get("/api/latest");
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->status, c.takesSubmissions ? 200 : 503) << latest->body;
    EXPECT_EQ(std::filesystem::exists(archive), c.takesSubmissions);
}

INSTANTIATE_TEST_SUITE_P(Options, ServerReadSide, testing::ValuesIn(kCases));

} // namespace
} // namespace velkor::test
