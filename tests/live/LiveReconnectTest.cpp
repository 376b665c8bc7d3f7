// Reconnecting: refused connections back off 1, 2, 4 s with the status texts to match, and
// a server that comes back is connected to again, its wait starting at 1 s once more; but
// only a connection that brought a whole frame starts the wait at 1 s again.
#include "LiveTestSupport.h"
#include "SynthRecording.h"
#include "live/LiveSession.h"

#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace velkor::test {
namespace {

// Fixture that connects a session to a settable clock and a dispatcher over a store, and keeps the
// session's status texts in order so a test can check the sequence a user would see.
class LiveReconnectTest : public ::testing::Test {
protected:
    LiveReconnectTest() {
        // A text is kept only when it differs from the last one kept, so repeated signals with the
        // same text add one entry, and a countdown adds one entry per new second.
        QObject::connect(&session, &LiveSession::statusChanged, [this](LiveState, const QString& text) {
            if (texts.empty() || texts.back() != text.toStdString())
                texts.push_back(text.toStdString());
        });
    }
    // Searches the whole history, so a text that has since been replaced still counts as seen.
    bool Saw(const std::string& text) const {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Runs the event loop through WaitUntil until the text has been seen at any point, or the
    // timeout ends.
    bool WaitForText(const std::string& text, int timeoutMs) {
        return WaitUntil([&] { return Saw(text); }, timeoutMs);
    }

    SettableClock clock;
    TelemetryStore store;
    // Members are built in declaration order, so the store exists before the dispatcher and both
    // the dispatcher and the clock exist before the session.
    FrameDispatcher dispatcher{store};
    LiveSession session{dispatcher, clock};
    std::vector<std::string> texts; // each change of the status text
};

TEST_F(LiveReconnectTest, RefusedConnectionsBackOff) {
    // Nothing listens on this port, so every connect attempt is refused and the session has to
    // back off.
    const quint16 port = UnusedPort();
    const std::string where = "127.0.0.1:" + std::to_string(port);
    const auto waiting = [&](int seconds) {
        return "Waiting " + std::to_string(seconds) + " s to reconnect to " + where + " (Connection refused)";
    };
    const std::string connecting = "Connecting to " + where + "...";
    session.Start(Loopback(port));
    // The 4 s wait, and the first tick of its countdown.
    ASSERT_TRUE(WaitUntil([&] { return Saw(waiting(4)) && texts.back() != waiting(4); }, 8000))
        << "seen: " << ::testing::PrintToString(texts);
    session.Stop();

    // Each refused attempt shows Connecting and then its wait. During the 2 s wait the countdown
    // also shows 1 s, so waiting(1) comes between waiting(2) and the third Connecting.
    const std::vector<std::string> expected{connecting, waiting(1), connecting, waiting(2),
                                            waiting(1), connecting, waiting(4)};
    // Seven texts from the list, one countdown tick of the 4 s wait, then Disconnected from Stop:
    // 9 in all.
    ASSERT_EQ(texts.size(), expected.size() + 2) << ::testing::PrintToString(texts);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 7), expected);
    EXPECT_TRUE(texts[7] == waiting(3) || texts[7] == waiting(2)) << texts[7]; // a second later, or more
    EXPECT_EQ(texts[8], "Disconnected");
    EXPECT_EQ(session.State(), LiveState::Disconnected);
    // Stop leaves the last error in place, so the refusal is still reported after disconnecting.
    EXPECT_EQ(session.Source().LastError(), "Connection refused");
}

TEST_F(LiveReconnectTest, ServerThatComesBackIsReconnectedTo) {
    const quint16 port = UnusedPort();
    const std::string where = "127.0.0.1:" + std::to_string(port);
    std::unique_ptr<ScriptServer> server;
    // The timer fires only while WaitUntil runs the event loop, 2.5 s in, so the first attempts
    // are refused. server is dereferenced only after the session has connected, when it is set.
    QTimer::singleShot(2500, [&] { server = std::make_unique<ScriptServer>(port); });
    session.Start(Loopback(port));
    ASSERT_TRUE(WaitUntil([&] { return session.State() == LiveState::Connected; }, 10000));
    QTcpSocket* client = server->NextClient();
    ASSERT_NE(client, nullptr);
    // A fresh connection reports zero counts, in the plural forms.
    EXPECT_TRUE(Saw("Connected to " + where + ": 0 frames, 0 beacons"));

    // No server timestamp comes before this beacon, so its time is made from the settable clock,
    // which is never advanced in this test.
    Send(*client, Kiss({synth::Kind0Body()}));
    ASSERT_TRUE(WaitUntil([&] { return session.Counts().kind0 == 1; }));
    EXPECT_EQ(session.StatusText().toStdString(),
              "Connected to " + where + ": 1 frame, 1 beacon, last 2026-12-13 10:20:30 UTC");

    // After a connection was made, the wait starts at 1 s again.
    client->disconnectFromHost();
    // Two refusals came before, yet a connection that brought a whole frame makes the next wait 1
    // s, not 4 s.
    EXPECT_TRUE(WaitForText(
        "Waiting 1 s to reconnect to " + where + " (The remote host closed the connection)", 3000))
        << "seen: " << ::testing::PrintToString(texts);
    // The server still listens, so the session's next attempt, after its 1 s wait, is accepted
    // within 3 s.
    ASSERT_NE(server->NextClient(3000), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return session.State() == LiveState::Connected; }));
    // Counts carry over a reconnect: one reconnection, and the beacon from the first connection is
    // still counted once.
    EXPECT_EQ(session.Counts().reconnections, 1u);
    EXPECT_EQ(session.Counts().kind0, 1u);
    session.Stop();
    EXPECT_EQ(session.StatusText(), "Disconnected");
}

// A server on 127.0.0.1 that sends each client the same bytes, if any, and closes at once.
class SendAndCloseServer {
public:
    // Listening on port 0 lets the system choose a free port, which Where reads back. Listening
    // starts here, so the port is known before the session starts.
    explicit SendAndCloseServer(Bytes bytes)
        : bytes_(std::move(bytes)) {
        if (!server_.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("cannot listen on 127.0.0.1");
        // One newConnection signal can stand for several queued clients, so the loop drains them
        // all.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection()) {
                // Each socket is deleted once its disconnect completes, so closed sockets don't
                // pile up across repeated reconnects.
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                if (!bytes_.empty())
                    Send(*client, bytes_);
                // disconnectFromHost waits for pending writes to go out before closing, so the
                // sent bytes still reach the session.
                client->disconnectFromHost();
            }
        });
    }
    Endpoint Where() const { return {"127.0.0.1", server_.serverPort()}; }

private:
    Bytes bytes_;
    QTcpServer server_;
};

// One case: what the server sends on every connection, and the lengths the session's first waits
// must have.
struct ShortConnectionCase {
    const char* name;
    Bytes sent; // before the server closes each connection
    // Seconds of each wait in turn, as SecondsToReconnect reports them when the wait begins.
    std::vector<int> waits;
};

// gtest prints a failing case by its name instead of its bytes.
void PrintTo(const ShortConnectionCase& c, std::ostream* os) {
    *os << c.name;
}

// Bytes arrive but no frame is completed, so the backoff must keep growing.
Bytes HalfAFrame() {
    const Bytes frame = Kiss({synth::Kind0Body()});
    // size/2 rounds down: a frame of 21 bytes keeps its first 10.
    return Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(frame.size() / 2));
}

// Only the last case completes a frame on each connection, so only its waits stay at 1 s.
const ShortConnectionCase kShortConnectionCases[] = {
    {"AcceptAndCloseBacksOff", {}, {1, 2, 4}},
    {"HalfAFrameBacksOff", HalfAFrame(), {1, 2, 4}},
    {"OneFrameStartsAgainAtOneSecond", Kiss({synth::Kind0Body()}), {1, 1, 1}},
};

class ShortConnections : public LiveReconnectTest, public testing::WithParamInterface<ShortConnectionCase> {};

TEST_P(ShortConnections, ResetTheWaitOnlyAfterAWholeFrame) {
    const ShortConnectionCase& c = GetParam();
    SendAndCloseServer server(c.sent);
    std::vector<int> waits; // the seconds of each wait, as it begins
    LiveState last = LiveState::Disconnected;
    // Records a wait only on entering WaitingToReconnect. Countdown ticks repeat the same state
    // and so add nothing.
    QObject::connect(&session, &LiveSession::statusChanged, [&](LiveState state, const QString&) {
        if (state == LiveState::WaitingToReconnect && last != LiveState::WaitingToReconnect)
            waits.push_back(session.Source().SecondsToReconnect());
        last = state;
    });
    session.Start(server.Where());
    // Waits of 1, 2 and 4 s plus the connect attempts fit within 12000 ms.
    ASSERT_TRUE(WaitUntil([&] { return waits.size() >= c.waits.size(); }, 12000))
        << "seen: " << ::testing::PrintToString(texts);
    session.Stop();
    EXPECT_EQ(waits, c.waits) << ::testing::PrintToString(texts);
    // The server closes every connection in every case, so the last error is the remote close, not
    // a refusal.
    EXPECT_EQ(session.Source().LastError(), "The remote host closed the connection");
}

// Each case's name becomes its test name suffix, so names must be unique and valid in gtest names.
INSTANTIATE_TEST_SUITE_P(Servers, ShortConnections, testing::ValuesIn(kShortConnectionCases),
                         [](const testing::TestParamInfo<ShortConnectionCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace velkor::test
