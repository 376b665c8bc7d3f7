#pragma once

#include "intake/KissFrameCutter.h"
#include "live/Clock.h"
#include "live/Endpoint.h"
#include "live/LiveFrameSink.h"
#include "live/LiveStatus.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <string>

class QTcpSocket;

namespace velkor {

// What a LiveSource has received since it was made.
struct LiveSourceCounts {
    std::uint64_t frames = 0;           // frames received, timestamp frames not counted
    std::uint64_t serverTimestamps = 0; // timestamp frames the server sent
    std::uint64_t madeTimestamps = 0;   // timestamp frames made here for frames without one
    std::uint64_t tooLong = 0;          // frames over 513 bytes: counted, not handed on
    std::uint64_t cutShort = 0;         // frames a disconnect left unfinished: dropped
    std::uint64_t connections = 0;      // connections made
    std::uint64_t bytes = 0;            // bytes received
    std::int64_t lastFrameMs = -1;      // arrival of the last frame; -1 before the first
};

// Receives KISS frames from a modem's TCP server. It only ever connects out, with TCP
// keep-alive, and cuts what arrives with the one streaming cutter. Every frame goes to the
// sink in the order it must be recorded and dispatched: the server's timestamp frames
// (command byte 9) as they came, and before any other frame that came without one just
// before it, a timestamp frame made here: command byte 9 and "YYYY-MM-DD HH:MM:SSZ" of its
// arrival by the clock. A server's timestamp applies only to the frame right after it.
//
// It keeps connecting until Disconnect(): after a refused connection, a failed host lookup,
// a reset or a close it waits 1 s, doubling to 30 s, and starts again at 1 s once a
// connection has brought a whole frame; one that ends before its first frame counts as a
// failed attempt. A frame that a disconnect cut is dropped and counted, never joined to
// the next connection's bytes. Memory stays bounded whatever the server sends: the socket
// buffers at most kReadChunk bytes, and the cutter one frame.
class LiveSource : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t kReadChunk = std::size_t{64} << 10;
    // A host that does not answer at all is given up after this long, like a refusal.
    static constexpr int kConnectTimeoutMs = 10000;

    LiveSource(const Clock& clock, LiveFrameSink& sink, QObject* parent = nullptr);
    ~LiveSource() override;

    // Connects to endpoint, leaving any earlier one, and keeps at it until Disconnect().
    void ConnectTo(const Endpoint& endpoint);
    void Disconnect();

    LiveState State() const { return state_; }
    const Endpoint& Target() const { return endpoint_; }
    // While WaitingToReconnect: the seconds until the next attempt, rounded up.
    int SecondsToReconnect() const;
    // Why the last attempt failed or the last connection ended: the socket's error text.
    const std::string& LastError() const { return lastError_; }
    const LiveSourceCounts& Counts() const { return counts_; }

signals:
    // The state changed, or the wait before the next attempt went down by a second.
    void statusChanged(velkor::LiveState state);

private:
    struct CutterSink;

    void Attempt();
    void OnConnected();
    void OnSocketError();
    void Lost(const std::string& reason);
    void ReadAvailable();
    void HandOn(ByteView body);
    ByteView MadeTimestamp(std::int64_t arrivalMs);
    void DropPartial();
    void DiscardSocket();
    void SetState(LiveState state);

    const Clock& clock_;
    LiveFrameSink& sink_;
    Endpoint endpoint_;
    QTcpSocket* socket_ = nullptr; // a fresh one for every attempt
    QTimer reconnectTimer_;
    QTimer countdownTimer_;
    QTimer connectTimer_;
    KissFrameCutter cutter_;
    LiveState state_ = LiveState::Disconnected;
    int failuresInARow_ = 0; // attempts and connections that ended without a frame
    std::string lastError_;
    LiveSourceCounts counts_;

    Bytes readBuffer_;
    std::int64_t readArrivalMs_ = 0;     // when the bytes being cut arrived
    bool afterServerTimestamp_ = false;  // the last frame handed on was the server's timestamp
    std::int64_t serverTimestampMs_ = 0; // and this is when it arrived
    Bytes madeTimestamp_;                // the last timestamp frame made, reused within its second
    std::int64_t madeSecond_ = -1;
};

} // namespace velkor
