// The pure parts of live reception: endpoints, presets, the reconnect delays and the
// status texts.
#include "live/Endpoint.h"
#include "live/EndpointPresets.h"
#include "live/LiveStatus.h"
#include "live/ReconnectDelay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkor::test {
namespace {

// One accepted input: the raw text, the host and port ParseEndpoint must yield, and the form
// Text() gives back, which can differ from the input (surrounding spaces trimmed, leading zeros
// dropped from the port, brackets put back around an IPv6 host).
struct GoodEndpoint {
    const char* text;
    const char* host;
    std::uint16_t port;
    const char* shown;
};

// Every case must parse with an empty error; together they cover surrounding whitespace, dotted
// names, IPv4, bracketed IPv6, the top port 65535 and a port with a leading zero, which the
// "08001" case shows is read as decimal 8001, not refused.
TEST(Endpoint, ReadsHostNamesAndAddresses) {
    const std::vector<GoodEndpoint> cases{
        {"localhost:8001", "localhost", 8001, "localhost:8001"},
        {"  modem-2.station.example:8100 ", "modem-2.station.example", 8100, "modem-2.station.example:8100"},
        {"127.0.0.1:8105", "127.0.0.1", 8105, "127.0.0.1:8105"},
        {"[::1]:8001", "::1", 8001, "[::1]:8001"},
        {"[fe80::1:2]:1", "fe80::1:2", 1, "[fe80::1:2]:1"},
        {"a:65535", "a", 65535, "a:65535"},
        {"x1.y2:08001", "x1.y2", 8001, "x1.y2:8001"},
    };
    for (const GoodEndpoint& c : cases) {
        const EndpointParse parse = ParseEndpoint(c.text);
        // ASSERT ends this test before the dereferences below if the parse failed, and prints the
        // parser's own reason.
        ASSERT_TRUE(parse.endpoint) << c.text << ": " << parse.error;
        EXPECT_EQ(parse.error, "");
        EXPECT_EQ(parse.endpoint->host, c.host);
        EXPECT_EQ(parse.endpoint->Text(), c.shown);
        EXPECT_EQ(parse.endpoint->port, c.port);
    }
}

// Each refusal must leave no endpoint and give exactly the listed message, so a change to a
// message's wording must be made here too; which check wins is fixed as well, e.g. "::1:8001" is
// reported as an unbracketed IPv6 address, not as a bad port.
TEST(Endpoint, RefusesWithAReason) {
    // A single 64-character label, one past the 63 limit.
    const std::string longPart(64, 'a');
    // 200 + 1 + 60 = 261 characters in all; its first label is also over 63, so the expected
    // message shows that the total-length check is made before the per-label one.
    const std::string longHost = std::string(200, 'a').append(".").append(std::string(60, 'b'));
    const std::vector<std::pair<std::string, std::string>> cases{
        {"localhost:8o01", "\"8o01\" is not a port number (1 to 65535)"},
        {"localhost:0", "\"0\" is not a port number (1 to 65535)"},
        {"localhost:65536", "\"65536\" is not a port number (1 to 65535)"},
        {"localhost:-1", "\"-1\" is not a port number (1 to 65535)"},
        {"localhost:123456", "\"123456\" is not a port number (1 to 65535)"},
        {"localhost:", "port number must not be empty (1 to 65535)"},
        {":8001", "host name must not be empty"},
        {"localhost", "\"localhost\" has no port: write HOST:PORT, e.g. localhost:8001"},
        {"", "no address given: write HOST:PORT, e.g. localhost:8001"},
        {"   ", "no address given: write HOST:PORT, e.g. localhost:8001"},
        {"my_modem:8001", "\"my_modem\" is not a host name: only letters, digits, '-' and '.'"},
        {"a..b:8001", "\"a..b\" is not a host name: an empty part between dots"},
        {".a:8001", "\".a\" is not a host name: an empty part between dots"},
        {"a.:8001", "\"a.\" is not a host name: an empty part between dots"},
        {"-a:8001", "\"-a\" is not a host name: a part starts or ends with '-'"},
        {"a.b-:8001", "\"a.b-\" is not a host name: a part starts or ends with '-'"},
        {longPart + ":8001", "\"" + longPart + "\" is not a host name: a part is longer than 63 characters"},
        {longHost + ":8001", "host name is longer than 253 characters"},
        {"999.1.1.1:8001", "\"999.1.1.1\" is not an IPv4 address"},
        {"1.2.3:8001", "\"1.2.3\" is not an IPv4 address"},
        {"::1:8001", "an IPv6 address goes in brackets, e.g. [::1]:8001"},
        {"[::1:8001", "\"[::1:8001\" has no closing ']'"},
        {"[::g]:8001", "\"::g\" is not an IPv6 address"},
        {"[]:8001", "\"\" is not an IPv6 address"},
        {"[::1]8001", "\"[::1]8001\" has no port: write HOST:PORT, e.g. localhost:8001"},
        {"[::1]", "\"[::1]\" has no port: write HOST:PORT, e.g. localhost:8001"},
        {"[::1]:x", "\"x\" is not a port number (1 to 65535)"},
        {"héllo:8001", "\"héllo\" is not a host name: only letters, digits, '-' and '.'"},
    };
    for (const auto& [text, error] : cases) {
        const EndpointParse parse = ParseEndpoint(text);
        EXPECT_FALSE(parse.endpoint) << text;
        EXPECT_EQ(parse.error, error) << text;
    }
}

// Four labels of 63, 63, 63 and 61 letters joined by three dots give 3 * 63 + 61 + 3 = 253,
// exactly the limit that the longHost case above goes past.
TEST(Endpoint, LongestHostNameIsAccepted) {
    std::string host;
    for (int part = 0; part < 4; ++part)
        host += std::string(part < 3 ? 63 : 61, 'a' + part) + (part < 3 ? "." : "");
    ASSERT_EQ(host.size(), 253u);
    EXPECT_TRUE(ParseEndpoint(host + ":8001").endpoint);
}

// The presets' count, order, ports and names are all fixed here, so any reordering of the list
// must be matched in this test.
TEST(EndpointPresets, TheModemsDefaultPorts) {
    const auto presets = EndpointPresets();
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].port, 8001);
    EXPECT_EQ(presets[0].name, "Dire Wolf");
    EXPECT_EQ(presets[1].port, 8100);
    EXPECT_EQ(presets[1].name, "soundmodem / satellite demodulators");
    EXPECT_EQ(presets[2].port, 8105);
    EXPECT_EQ(presets[2].name, "QtSoundModem");
}

// The delay counts from the first failure: 1 s doubled per failure (1, 2, 4, 8, 16) and capped at
// 30 s from the sixth failure on, where doubling would give 32.
TEST(ReconnectDelay, OneSecondDoublingToThirty) {
    std::vector<long> seconds;
    for (int failures = 1; failures <= 9; ++failures)
        seconds.push_back(static_cast<long>(ReconnectDelay(failures).count() / 1000));
    EXPECT_EQ(seconds, (std::vector<long>{1, 2, 4, 8, 16, 30, 30, 30, 30}));
    // A failure count far past the cap must still give 30000 ms, so the doubling must not overflow
    // for large counts.
    EXPECT_EQ(ReconnectDelay(1000).count(), 30000);
}

// A default LiveStatus reads as Disconnected; the steps below change fields on the same object, so
// each expected text includes everything set before it.
TEST(LiveStatusText, EveryState) {
    LiveStatus status;
    EXPECT_EQ(LiveStatusText(status), "Disconnected");
    status.endpoint = "localhost:8001";
    status.state = LiveState::Connecting;
    EXPECT_EQ(LiveStatusText(status), "Connecting to localhost:8001...");
    status.state = LiveState::Connected;
    // Zero counts take the plural, and no "last" part appears before lastFrameMs is set.
    EXPECT_EQ(LiveStatusText(status), "Connected to localhost:8001: 0 frames, 0 beacons");
    status.frames = 1;
    status.beacons = 1;
    // The time shown keeps whole seconds only: the 999 ms are cut off, not rounded up to the next
    // second.
    status.lastFrameMs = 1'797'157'230'999;
    EXPECT_EQ(LiveStatusText(status),
              "Connected to localhost:8001: 1 frame, 1 beacon, last 2026-12-13 10:20:30 UTC");
    status.frames = 12;
    status.beacons = 3;
    EXPECT_EQ(LiveStatusText(status),
              "Connected to localhost:8001: 12 frames, 3 beacons, last 2026-12-13 10:20:30 UTC");
    // The too-long and cut-short counts appear once they are nonzero, between the beacon count and
    // the last-frame time.
    status.tooLong = 2;
    status.cutShort = 1;
    EXPECT_EQ(LiveStatusText(status), "Connected to localhost:8001: 12 frames, 3 beacons, 2 too long, "
                                      "1 cut short, last 2026-12-13 10:20:30 UTC");
    // In the waiting state the text gives the seconds left and the reason, and leaves out the
    // counts.
    status.state = LiveState::WaitingToReconnect;
    status.secondsToReconnect = 4;
    status.reason = "Connection refused";
    EXPECT_EQ(LiveStatusText(status), "Waiting 4 s to reconnect to localhost:8001 (Connection refused)");
}

} // namespace
} // namespace velkor::test
