#pragma once

#include "share/MqttMessages.h"
#include "share/MqttSettings.h"
#include "share/MqttStatus.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;

namespace velkor {

// The connection to one MQTT broker, kept on a thread of its own: it connects, tells the
// broker its last will (PREFIX/status "offline", retained), says "online" once connected,
// and after a failed attempt or a lost connection tries again after the live source's delays
// (1 s doubling to 30 s). Messages are handed over from any thread and never wait. Until the
// first connection they are held (as many as may wait for an acknowledgement), so that what a
// modem hands over at the start is not lost to the time a connection takes; later, while the
// broker is away, or while too many messages wait for its acknowledgement, they are dropped
// and counted, so a broker that is gone or slow costs the caller nothing and holds no memory.
// Every libmosquitto call on the handle but the publishing is made on the link's thread.
class MqttLink {
public:
    // onStatus is called on the link's thread at each change of state.
    MqttLink(MqttSettings settings, std::function<void(const MqttStatus&)> onStatus);
    ~MqttLink();
    MqttLink(const MqttLink&) = delete;
    MqttLink& operator=(const MqttLink&) = delete;

    void Start();
    // Hands all the messages to the broker (QoS 1), holds them for the first connection, or,
    // when the link is not connected or the broker is behind, keeps none of them: they count as
    // dropped. True when handed over or held.
    bool Publish(const std::vector<MqttMessage>& messages);
    // Whether count messages would be handed over now: a caller can spare itself making
    // messages that would only be dropped. Those it then does not publish it counts with Drop.
    bool Accepts(std::size_t count);
    void Drop(std::size_t count) { dropped_ += count; }
    // Publishes "offline" and disconnects when connected, waiting at most about 2 s for the
    // broker to acknowledge what it was handed, and ends the thread.
    void Stop();

    MqttState State() const { return state_.load(); }
    MqttCounts Counts() const;

private:
    static void OnConnect(mosquitto* handle, void* self, int answer);
    static void OnPublish(mosquitto* handle, void* self, int messageId);

    void Run();
    std::string Session(int& failures);
    mosquitto* OpenHandle();
    void OnConnected(mosquitto* handle, int& failures);
    void PublishLocked(const MqttMessage& message);
    bool RoomLocked(std::size_t count) const;
    void DropHandle(mosquitto* handle);
    void Farewell(mosquitto* handle);
    void PublishStatus(mosquitto* handle, const char* text);
    void Tell(MqttState state, std::string reason = {}, int secondsToReconnect = 0);
    bool Stopping() const { return stopping_.load(); }

    const MqttSettings settings_;
    const std::string statusTopic_;
    std::function<void(const MqttStatus&)> onStatus_;
    std::thread thread_;

    std::mutex handleMutex_; // guards handle_, connected_ and the held messages against Publish
    mosquitto* handle_ = nullptr;
    bool connected_ = false;
    bool firstConnectionMade_ = false;
    std::vector<MqttMessage> held_; // handed over before the first connection

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    std::atomic<MqttState> state_{MqttState::Off};

    std::atomic<int> answer_{-1}; // the broker's CONNACK code; -1 until it comes
    int statusMessageId_ = -1;    // on the link's thread only
    std::atomic<bool> statusAcknowledged_{false};
    std::atomic<std::int64_t> unacknowledged_{0};
    std::atomic<std::uint64_t> published_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> reconnections_{0};
    bool everConnected_ = false; // on the link's thread only
};

} // namespace velkor
