#pragma once

#include "live/Clock.h"
#include "live/Endpoint.h"
#include "live/LiveFrameSink.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace velkor::test {

// 2026-12-13 10:20:30.750 UTC
inline constexpr std::int64_t kSomeMorningMs = 1'797'157'230'750;

// A clock the test sets.
class SettableClock : public Clock {
public:
    explicit SettableClock(std::int64_t ms = kSomeMorningMs)
        : ms_(ms) {}
    std::int64_t NowMs() const override { return ms_; }
    void Set(std::int64_t ms) { ms_ = ms; }

private:
    std::int64_t ms_;
};

// Every frame a LiveSource hands on, with its arrival.
struct FrameLog : LiveFrameSink {
    std::vector<Bytes> frames;
    std::vector<std::int64_t> arrivals;
    int reads = 0;

    void Frame(ByteView body, std::int64_t arrivalMs) override {
        frames.emplace_back(body.begin(), body.end());
        arrivals.push_back(arrivalMs);
    }
    void ReadDone() override { ++reads; }
};

// Runs the event loop until done() holds or timeoutMs has passed; false on the timeout.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// A KISS server on 127.0.0.1 that sends what the test tells it to.
class ScriptServer {
public:
    // Listens on a port the system picks, or on the one given.
    explicit ScriptServer(quint16 port = 0);

    quint16 Port() const { return server_.serverPort(); }
    Endpoint Where() const { return {"127.0.0.1", Port()}; }
    // The next client that connects, or nullptr after the timeout.
    QTcpSocket* NextClient(int timeoutMs = 5000);

private:
    QTcpServer server_;
};

// The pieces one after the other.
Bytes Join(std::initializer_list<ByteView> pieces);
// The bodies as KISS frames, one after the other.
Bytes Kiss(std::initializer_list<Bytes> bodies);

// Sends bytes and hands them to the system.
void Send(QTcpSocket& client, ByteView bytes);

// A port on 127.0.0.1 where nothing listens: connections to it are refused until the test
// starts its own server there (UnusedLoopbackPort).
quint16 UnusedPort();
Endpoint Loopback(quint16 port);

// The peak resident memory of this process so far (VmHWM), in bytes.
std::uint64_t PeakResidentBytes();

} // namespace velkor::test
