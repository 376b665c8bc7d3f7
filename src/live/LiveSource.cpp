#include "live/LiveSource.h"

#include "intake/FrameDispatcher.h"
#include "live/ReconnectDelay.h"
#include "model/DateTimeText.h"

#include <QTcpSocket>

#include <algorithm>

namespace velkor {

// The cutter's sink: frames go on through HandOn, too-long ones are only counted. Stops the
// feed as soon as the sink has ended the connection.
struct LiveSource::CutterSink {
    LiveSource& source;

    bool Frame(ByteView body, std::uint64_t) {
        source.HandOn(body);
        return source.state_ == LiveState::Connected;
    }
    bool TooLong(std::uint64_t, std::uint64_t) {
        source.failuresInARow_ = 0; // a whole frame, if an over-long one: the server speaks KISS
        ++source.counts_.tooLong;
        source.afterServerTimestamp_ = false; // that timestamp belonged to the skipped frame
        return true;
    }
};

LiveSource::LiveSource(const Clock& clock, LiveFrameSink& sink, QObject* parent)
    : QObject(parent)
    , clock_(clock)
    , sink_(sink)
    , readBuffer_(kReadChunk) {
    reconnectTimer_.setSingleShot(true);
    reconnectTimer_.setTimerType(Qt::PreciseTimer);
    countdownTimer_.setTimerType(Qt::PreciseTimer);
    connectTimer_.setSingleShot(true);
    countdownTimer_.setInterval(1000);
    connect(&reconnectTimer_, &QTimer::timeout, this, &LiveSource::Attempt);
    connect(&countdownTimer_, &QTimer::timeout, this, [this] { emit statusChanged(state_); });
    connect(&connectTimer_, &QTimer::timeout, this, [this] { Lost("Connection timed out"); });
}

LiveSource::~LiveSource() {
    DiscardSocket();
}

void LiveSource::ConnectTo(const Endpoint& endpoint) {
    Disconnect();
    endpoint_ = endpoint;
    failuresInARow_ = 0;
    lastError_.clear();
    Attempt();
}

void LiveSource::Disconnect() {
    reconnectTimer_.stop();
    countdownTimer_.stop();
    connectTimer_.stop();
    DropPartial();
    DiscardSocket();
    if (state_ != LiveState::Disconnected)
        SetState(LiveState::Disconnected);
}

int LiveSource::SecondsToReconnect() const {
    if (state_ != LiveState::WaitingToReconnect || !reconnectTimer_.isActive())
        return 0;
    // Rounded to the nearest second: the countdown ticks fall on whole seconds of the wait, a
    // few milliseconds early or late, and must not show the same second twice.
    return std::max((reconnectTimer_.remainingTime() + 500) / 1000, 1);
}

void LiveSource::Attempt() {
    countdownTimer_.stop();
    DiscardSocket();
    socket_ = new QTcpSocket(this);
    // Qt reads no more from the system than this until the bytes are taken: a flood waits in
    // the kernel, not in memory here.
    socket_->setReadBufferSize(static_cast<qint64>(kReadChunk));
    connect(socket_, &QTcpSocket::connected, this, &LiveSource::OnConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &LiveSource::ReadAvailable);
    connect(socket_, &QTcpSocket::errorOccurred, this, &LiveSource::OnSocketError);
    connect(socket_, &QTcpSocket::disconnected, this,
            [this] { Lost("The remote host closed the connection"); });
    SetState(LiveState::Connecting);
    connectTimer_.start(kConnectTimeoutMs);
    socket_->connectToHost(QString::fromStdString(endpoint_.host), endpoint_.port);
}

void LiveSource::OnConnected() {
    connectTimer_.stop();
    // Keep-alive finds a connection that died without a word (a modem's host switched off),
    // which would otherwise wait for bytes forever.
    socket_->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    ++counts_.connections;
    afterServerTimestamp_ = false;
    SetState(LiveState::Connected);
}

void LiveSource::OnSocketError() {
    Lost(socket_ != nullptr ? socket_->errorString().toStdString() : std::string("connection lost"));
}

// An attempt failed or the connection ended: what arrived before is still handed on, the
// unfinished frame is dropped, and the next attempt waits.
void LiveSource::Lost(const std::string& reason) {
    if (state_ != LiveState::Connecting && state_ != LiveState::Connected)
        return; // the socket tells of one loss more than once (an error, then disconnected)
    if (state_ == LiveState::Connected) {
        ReadAvailable();
        if (state_ != LiveState::Connected)
            return; // the sink ended reception meanwhile
    }
    connectTimer_.stop();
    DropPartial();
    DiscardSocket();
    lastError_ = reason;
    ++failuresInARow_;
    reconnectTimer_.start(ReconnectDelay(failuresInARow_));
    countdownTimer_.start();
    SetState(LiveState::WaitingToReconnect);
}

void LiveSource::ReadAvailable() {
    bool read = false;
    while (socket_ != nullptr && state_ == LiveState::Connected) {
        const qint64 got = socket_->read(reinterpret_cast<char*>(readBuffer_.data()),
                                         static_cast<qint64>(readBuffer_.size()));
        if (got <= 0)
            break;
        read = true;
        readArrivalMs_ = clock_.NowMs();
        counts_.bytes += static_cast<std::uint64_t>(got);
        CutterSink sink{*this};
        cutter_.Feed(ByteView(readBuffer_.data(), static_cast<std::size_t>(got)), sink);
    }
    if (read)
        sink_.ReadDone();
}

void LiveSource::HandOn(ByteView body) {
    // Only a whole frame shows that the server is of use: one that accepts and closes at
    // once, or talks no KISS, is a failed attempt and must not be asked every second.
    failuresInARow_ = 0;
    const std::int64_t arrival = readArrivalMs_;
    if (body[0] == FrameDispatcher::kTimestampCommand) {
        ++counts_.serverTimestamps;
        afterServerTimestamp_ = true;
        serverTimestampMs_ = arrival;
        sink_.Frame(body, arrival);
        return;
    }
    std::int64_t frameArrival = arrival;
    if (afterServerTimestamp_) {
        frameArrival = serverTimestampMs_;
        afterServerTimestamp_ = false;
    } else {
        ++counts_.madeTimestamps;
        sink_.Frame(MadeTimestamp(arrival), arrival);
    }
    ++counts_.frames;
    counts_.lastFrameMs = arrival;
    sink_.Frame(body, frameArrival);
}

ByteView LiveSource::MadeTimestamp(std::int64_t arrivalMs) {
    const std::int64_t second = arrivalMs / 1000;
    if (second != madeSecond_ || madeTimestamp_.empty()) {
        const std::string text = UtcDateTimeText(second) + "Z";
        madeTimestamp_.assign(1, FrameDispatcher::kTimestampCommand);
        madeTimestamp_.insert(madeTimestamp_.end(), text.begin(), text.end());
        madeSecond_ = second;
    }
    return madeTimestamp_;
}

void LiveSource::DropPartial() {
    if (cutter_.DropPartial())
        ++counts_.cutShort;
    afterServerTimestamp_ = false;
}

void LiveSource::DiscardSocket() {
    if (socket_ == nullptr)
        return;
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater(); // it may be the one whose signal brought us here
    socket_ = nullptr;
}

void LiveSource::SetState(LiveState state) {
    state_ = state;
    emit statusChanged(state_);
}

} // namespace velkor
