#include "share/MqttLink.h"

#include "live/ReconnectDelay.h"

#include <mosquitto.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace velkor {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeepAliveSeconds = 30;
// How long one turn of the network loop may wait for the socket: the longest a stop waits.
constexpr int kLoopMs = 100;
// A broker that accepts the connection but does not answer it within this is given up on.
constexpr std::chrono::seconds kAnswerTimeout{10};
constexpr std::chrono::milliseconds kFarewellTime{2000};
// Messages sent but not yet acknowledged that the broker may have at once (libmosquitto keeps
// the rest until it acknowledges some), and the most that may wait for it in all: about 200
// beacons with their channels, a few megabytes at most. A burst of beacons (a modem handing
// over what it kept) fits; beyond that the broker is behind and messages are dropped.
constexpr unsigned kInflight = 100;
constexpr std::int64_t kMaxUnacknowledged = 10000;

void InitialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// What a libmosquitto result means for the user. errno is read at once: it is this thread's.
std::string FailureText(int result) {
    const int error = errno;
    // A broker that ends closes its connections: the loop finds that as any of these.
    if (result == MOSQ_ERR_CONN_LOST || (result == MOSQ_ERR_ERRNO && (error == EPIPE || error == ECONNRESET)))
        return "the broker closed the connection";
    if (result == MOSQ_ERR_ERRNO)
        return std::strerror(error);
    if (result == MOSQ_ERR_EAI)
        return "host not found";
    return mosquitto_strerror(result);
}

int Seconds(std::chrono::milliseconds delay) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(delay).count());
}

} // namespace

MqttLink::MqttLink(MqttSettings settings, std::function<void(const MqttStatus&)> onStatus)
    : settings_(std::move(settings))
    , statusTopic_(MqttStatusTopic(settings_.topicPrefix))
    , onStatus_(std::move(onStatus)) {
    InitialiseLibrary();
}

MqttLink::~MqttLink() {
    Stop();
}

void MqttLink::Start() {
    if (thread_.joinable())
        return;
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
}

void MqttLink::Stop() {
    {
        const std::lock_guard lock(wakeMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

MqttCounts MqttLink::Counts() const {
    return {published_.load(), dropped_.load(), reconnections_.load()};
}

bool MqttLink::Accepts(std::size_t count) {
    const std::lock_guard lock(handleMutex_);
    return RoomLocked(count);
}

// Whether count more messages may be handed over or held now.
bool MqttLink::RoomLocked(std::size_t count) const {
    const auto waiting = static_cast<std::int64_t>(count + held_.size()) + unacknowledged_.load();
    return (connected_ || !firstConnectionMade_) && waiting <= kMaxUnacknowledged;
}

bool MqttLink::Publish(const std::vector<MqttMessage>& messages) {
    const std::lock_guard lock(handleMutex_);
    if (!RoomLocked(messages.size())) {
        dropped_ += messages.size();
        return false;
    }
    if (!connected_)
        held_.insert(held_.end(), messages.begin(), messages.end());
    else
        for (const MqttMessage& message : messages)
            PublishLocked(message);
    return true;
}

void MqttLink::PublishLocked(const MqttMessage& message) {
    const int result =
        mosquitto_publish(handle_, nullptr, message.topic.c_str(), static_cast<int>(message.payload.size()),
                          message.payload.data(), 1, message.retain);
    if (result == MOSQ_ERR_SUCCESS)
        ++unacknowledged_;
    else
        ++dropped_;
}

void MqttLink::OnConnect(mosquitto*, void* self, int answer) {
    static_cast<MqttLink*>(self)->answer_ = answer;
}

void MqttLink::OnPublish(mosquitto*, void* self, int messageId) {
    auto& link = *static_cast<MqttLink*>(self);
    if (messageId == link.statusMessageId_) {
        link.statusAcknowledged_ = true;
        return;
    }
    --link.unacknowledged_;
    ++link.published_;
}

void MqttLink::Run() {
    int failures = 0;
    while (!Stopping()) {
        Tell(MqttState::Connecting);
        std::string reason = Session(failures);
        if (Stopping())
            break;
        ++failures;
        const std::chrono::milliseconds delay = ReconnectDelay(failures);
        Tell(MqttState::WaitingToReconnect, std::move(reason), Seconds(delay));
        std::unique_lock lock(wakeMutex_);
        wake_.wait_for(lock, delay, [this] { return Stopping(); });
    }
    {
        const std::lock_guard lock(handleMutex_); // stopped before any connection
        dropped_ += held_.size();
        held_.clear();
    }
    Tell(MqttState::Off);
}

// One connection, from the attempt to its end: returns why it ended (nothing when stopped).
std::string MqttLink::Session(int& failures) {
    mosquitto* handle = OpenHandle();
    if (handle == nullptr)
        return "out of memory";
    const Clock::time_point deadline = Clock::now() + kAnswerTimeout;
    int result = mosquitto_connect_async(handle, settings_.host.c_str(), settings_.port, kKeepAliveSeconds);
    std::string reason = result == MOSQ_ERR_SUCCESS ? std::string() : FailureText(result);
    bool connected = false;
    while (reason.empty() && !Stopping()) {
        result = mosquitto_loop(handle, kLoopMs, 1);
        if (result != MOSQ_ERR_SUCCESS)
            reason = FailureText(result);
        const int answer = answer_.exchange(-1);
        if (answer > 0) {
            reason = mosquitto_connack_string(answer); // refused: says why better than the loop's result
        } else if (answer == 0 && reason.empty()) {
            connected = true;
            OnConnected(handle, failures);
        } else if (!connected && reason.empty() && Clock::now() > deadline) {
            reason = "no answer from the broker";
        }
    }
    if (connected && reason.empty())
        Farewell(handle);
    DropHandle(handle);
    return reason;
}

mosquitto* MqttLink::OpenHandle() {
    mosquitto* handle = mosquitto_new(nullptr, true, this);
    if (handle == nullptr)
        return nullptr;
    mosquitto_threaded_set(handle, true); // Publish comes from other threads
    mosquitto_connect_callback_set(handle, &MqttLink::OnConnect);
    mosquitto_publish_callback_set(handle, &MqttLink::OnPublish);
    mosquitto_max_inflight_messages_set(handle, kInflight);
    mosquitto_will_set(handle, statusTopic_.c_str(), static_cast<int>(std::strlen(kMqttOffline)),
                       kMqttOffline, 1, true);
    if (!settings_.user.empty())
        mosquitto_username_pw_set(handle, settings_.user.c_str(),
                                  settings_.password.empty() ? nullptr : settings_.password.c_str());
    answer_ = -1;
    const std::lock_guard lock(handleMutex_);
    handle_ = handle;
    return handle;
}

void MqttLink::OnConnected(mosquitto* handle, int& failures) {
    failures = 0;
    if (everConnected_)
        ++reconnections_;
    everConnected_ = true;
    PublishStatus(handle, kMqttOnline); // before any record: a dashboard sees the station first
    {
        const std::lock_guard lock(handleMutex_);
        connected_ = true;
        firstConnectionMade_ = true;
        for (const MqttMessage& message : held_)
            PublishLocked(message);
        held_.clear();
        held_.shrink_to_fit();
    }
    Tell(MqttState::Connected);
}

// Messages the broker has not acknowledged are lost with the handle: counted as dropped.
void MqttLink::DropHandle(mosquitto* handle) {
    {
        const std::lock_guard lock(handleMutex_);
        connected_ = false;
        handle_ = nullptr;
        const std::int64_t lost = unacknowledged_.exchange(0);
        if (lost > 0)
            dropped_ += static_cast<std::uint64_t>(lost);
    }
    mosquitto_destroy(handle);
}

// Says "offline" itself (a clean end sends no last will) after what it was handed so far.
void MqttLink::Farewell(mosquitto* handle) {
    {
        const std::lock_guard lock(handleMutex_);
        connected_ = false;
    }
    statusAcknowledged_ = false;
    PublishStatus(handle, kMqttOffline);
    const Clock::time_point deadline = Clock::now() + kFarewellTime;
    while (Clock::now() < deadline && !(statusAcknowledged_ && unacknowledged_.load() <= 0))
        if (mosquitto_loop(handle, kLoopMs, 1) != MOSQ_ERR_SUCCESS)
            return;
    mosquitto_disconnect(handle);
    for (int turn = 0; turn < 10 && mosquitto_loop(handle, kLoopMs, 1) == MOSQ_ERR_SUCCESS; ++turn) {
    }
}

void MqttLink::PublishStatus(mosquitto* handle, const char* text) {
    mosquitto_publish(handle, &statusMessageId_, statusTopic_.c_str(), static_cast<int>(std::strlen(text)),
                      text, 1, true);
}

void MqttLink::Tell(MqttState state, std::string reason, int secondsToReconnect) {
    state_ = state;
    if (onStatus_)
        onStatus_({state, settings_.Where(), secondsToReconnect, std::move(reason)});
}

} // namespace velkor
