#pragma once

#include <cstdint>
#include <string>

namespace velkor {

enum class MqttState {
    Off,                // not started, or stopped
    Connecting,         // connecting to the broker, or waiting for its answer
    Connected,          // publishing
    WaitingToReconnect, // the last attempt failed or the connection ended; tries again soon
};

// What has become of the messages handed to the publisher since it started.
struct MqttCounts {
    std::uint64_t published = 0;     // acknowledged by the broker
    std::uint64_t dropped = 0;       // never sent, or lost with a connection: the broker was away or behind
    std::uint64_t reconnections = 0; // connections made after the first
};

// What the one-line status of the publisher tells.
struct MqttStatus {
    MqttState state = MqttState::Off;
    std::string where; // "broker.example.org:1883"
    int secondsToReconnect = 0;
    std::string reason; // why the last attempt failed or the connection ended
};

// "MQTT off", "MQTT: connecting to broker:1883...", "MQTT: connected to broker:1883",
// "MQTT: waiting 4 s to reconnect to broker:1883 (Connection refused)".
std::string MqttStatusText(const MqttStatus& status);

} // namespace velkor
