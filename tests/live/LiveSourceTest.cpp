// LiveSource against a scripted server on 127.0.0.1: cutting across reads, the timestamp
// frames it passes on and makes, dropped half frames, keep-alive and bounded memory.
#include "live/LiveSource.h"
#include "HexBytes.h"
#include "LiveTestSupport.h"
#include "SynthRecording.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace velkor::test {
namespace {

// AddressSanitizer keeps freed memory aside for a while to catch late uses, so there the
// resident memory grows with what Qt's buffers passed through, not with what they hold.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryTells = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentMemoryTells = false;
#else
constexpr bool kResidentMemoryTells = true;
#endif
#else
constexpr bool kResidentMemoryTells = true;
#endif

// 2026-12-13 09:00:00 UTC in milliseconds, big-endian, as some receivers stamp frames.
Bytes MillisecondTimestamp() {
    Bytes body{9};
    const std::uint64_t ms = 1'797'152'400'000;
    for (int shift = 56; shift >= 0; shift -= 8)
        body.push_back(static_cast<std::uint8_t>(ms >> shift));
    return body;
}

Bytes Made(const char* text) {
    return synth::TimestampBody(text);
}

// What one round of the script sends, and what the source must hand on for it.
struct Script {
    Bytes bytes;
    std::vector<Bytes> handedOn;
};

// A text timestamp with its beacon, a frame without one, a millisecond timestamp with its
// frame; bodies hold FEND and FESC, so escapes fall across reads.
Script MixedScript() {
    Bytes beacon = synth::Kind0Body();
    synth::PutLE(beacon, 8, 2, 0xDBC0);
    const Bytes textStamp = synth::TimestampBody("2026-12-13 09:00:00Z");
    const Bytes plain = FromHex("00 DB DC C0 DD 41 DB");
    const Bytes msStamp = MillisecondTimestamp();
    const Bytes last = FromHex("00 C0 C0 42");
    Script script;
    script.bytes = Kiss({textStamp, beacon, plain, msStamp, last});
    script.handedOn = {textStamp, beacon, Made("2026-12-13 10:20:30Z"), plain, msStamp, last};
    return script;
}

class LiveSourceTest : public ::testing::Test {
protected:
    void Connect() {
        source.ConnectTo(server.Where());
        client = server.NextClient();
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return source.State() == LiveState::Connected; }));
    }
    // Sends bytes and waits until the source has read all of them.
    void SendAndWait(ByteView bytes) {
        sent += bytes.size();
        Send(*client, bytes);
        ASSERT_TRUE(WaitUntil([&] { return source.Counts().bytes == sent; }))
            << source.Counts().bytes << " of " << sent << " bytes arrived";
    }

    SettableClock clock;
    FrameLog log;
    LiveSource source{clock, log};
    ScriptServer server;
    QTcpSocket* client = nullptr;
    std::uint64_t sent = 0;
};

TEST_F(LiveSourceTest, FramesSplitAtEveryBytePosition) {
    Connect();
    const Script script = MixedScript();
    std::vector<Bytes> expected;
    for (std::size_t cut = 1; cut < script.bytes.size(); ++cut) {
        SendAndWait(ByteView(script.bytes).first(cut));
        SendAndWait(ByteView(script.bytes).subspan(cut));
        expected.insert(expected.end(), script.handedOn.begin(), script.handedOn.end());
        ASSERT_EQ(log.frames.size(), expected.size()) << "cut at byte " << cut;
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(ToHex(log.frames[i]), ToHex(expected[i])) << "frame " << i;
    const std::uint64_t rounds = script.bytes.size() - 1;
    EXPECT_EQ(source.Counts().frames, 3 * rounds);
    EXPECT_EQ(source.Counts().serverTimestamps, 2 * rounds);
    EXPECT_EQ(source.Counts().madeTimestamps, rounds);
    EXPECT_EQ(source.Counts().cutShort, 0u);
    EXPECT_EQ(source.Counts().tooLong, 0u);
}

// A server's timestamp stamps the one frame after it; the next frame gets the clock's time,
// and a frame that follows the server's timestamp shares that timestamp's arrival.
TEST_F(LiveSourceTest, ServerTimestampAppliesToTheNextFrameOnly) {
    Connect();
    const Bytes stamp = synth::TimestampBody("2026-12-13 09:00:00Z");
    const Bytes a = FromHex("00 0A"), b = FromHex("00 0B"), c = FromHex("00 0C");
    SendAndWait(Kiss({stamp, a}));
    clock.Set(kSomeMorningMs + 1000);
    SendAndWait(synth::KissFrame(b));
    SendAndWait(synth::KissFrame(stamp));
    clock.Set(kSomeMorningMs + 86'400'000); // the next day
    SendAndWait(synth::KissFrame(c));

    const std::vector<Bytes> expected{stamp, a, Made("2026-12-13 10:20:31Z"), b, stamp, c};
    EXPECT_EQ(log.frames, expected);
    const std::int64_t t0 = kSomeMorningMs, t1 = kSomeMorningMs + 1000;
    EXPECT_EQ(log.arrivals, (std::vector<std::int64_t>{t0, t0, t1, t1, t1, t1}));
}

// A frame over 513 bytes is counted and skipped, and takes its server timestamp with it.
TEST_F(LiveSourceTest, TooLongFrameIsCountedAndTakesItsTimestamp) {
    Connect();
    const Bytes stamp = synth::TimestampBody("2026-12-13 09:00:00Z");
    const Bytes a = FromHex("00 0A");
    SendAndWait(Kiss({stamp, Bytes(600, 0x41), a}));
    EXPECT_EQ(log.frames, (std::vector<Bytes>{stamp, Made("2026-12-13 10:20:30Z"), a}));
    EXPECT_EQ(source.Counts().tooLong, 1u);
}

// The half frame a disconnect leaves is dropped and counted; the bytes of the next
// connection start afresh, never joined to it.
TEST_F(LiveSourceTest, DisconnectInTheMiddleOfAFrameDropsIt) {
    Connect();
    const Bytes a = FromHex("00 0A 0A"), b = FromHex("00 0B 0B 0B 0B"), c = FromHex("00 0C");
    const Bytes kissB = synth::KissFrame(b);
    SendAndWait(Join({synth::KissFrame(a), ByteView(kissB).first(3)}));
    client->disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return source.State() == LiveState::WaitingToReconnect; }));
    EXPECT_EQ(source.Counts().cutShort, 1u);

    client = server.NextClient(3000); // after the 1 s wait
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return source.State() == LiveState::Connected; }));
    SendAndWait(Join({ByteView(kissB).subspan(3), synth::KissFrame(c)}));

    const Bytes made = Made("2026-12-13 10:20:30Z");
    const Bytes tail(kissB.begin() + 3, kissB.end() - 1); // its own frame, before the first FEND
    EXPECT_EQ(log.frames, (std::vector<Bytes>{made, a, made, tail, made, c}));
    EXPECT_EQ(source.Counts().cutShort, 1u);
}

int KeepAliveOfPeer(const QTcpSocket& serverSide) {
    for (int fd = 3; fd < 1024; ++fd) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            address.sin_family != AF_INET || ntohs(address.sin_port) != serverSide.peerPort())
            continue;
        int on = 0;
        length = sizeof on;
        ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &length);
        return on;
    }
    return -1;
}

TEST_F(LiveSourceTest, KeepAliveIsOn) {
    Connect();
    EXPECT_EQ(KeepAliveOfPeer(*client), 1);
}

// 64 MB without a FEND cost a few buffers, not the stream: one frame counted too long, and
// the frame after it comes through.
TEST_F(LiveSourceTest, EndlessBytesWithoutFendCostBoundedMemory) {
    Connect();
    const std::uint64_t peakBefore = PeakResidentBytes();
    const Bytes chunk(256 << 10, 0x41);
    constexpr std::uint64_t kTotal = std::uint64_t{64} << 20;
    QDeadlineTimer deadline(60000);
    Send(*client, FromHex("C0"));
    for (std::uint64_t streamed = 0; streamed < kTotal && !deadline.hasExpired();) {
        if (client->bytesToWrite() < (1 << 20)) {
            Send(*client, chunk);
            streamed += chunk.size();
        }
        QCoreApplication::processEvents();
    }
    const Bytes a = FromHex("00 0A");
    Send(*client, synth::KissFrame(a));
    ASSERT_TRUE(WaitUntil([&] { return log.frames.size() == 2; }, 30000));
    EXPECT_EQ(log.frames[1], a);
    EXPECT_EQ(source.Counts().tooLong, 1u);
    EXPECT_GE(source.Counts().bytes, kTotal);
    if (!kResidentMemoryTells)
        return;
    EXPECT_LT(PeakResidentBytes() - peakBefore, std::uint64_t{24} << 20);
}

} // namespace
} // namespace velkor::test
