#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velkor {

// The environment variable that holds the broker's password: a password on a command line
// would show in every process listing, and one in a settings file would lie there in the clear.
inline constexpr const char* kMqttPasswordVariable = "VELKOR24_MQTT_PASSWORD";
inline constexpr const char* kMqttDefaultTopicPrefix = "velkor24";
inline constexpr std::uint16_t kMqttDefaultPort = 1883;

// Where decoded beacons are published, and as whom. The password is never part of any text
// this library makes (status lines, reasons, validation messages).
struct MqttSettings {
    std::string host;
    std::uint16_t port = kMqttDefaultPort;
    std::string topicPrefix = kMqttDefaultTopicPrefix; // topics are PREFIX/kind0, PREFIX/channel/N ...
    std::string user;                                  // empty: anonymous
    std::string password;                              // only with a user

    // "broker.example.org:1883", "[::1]:1883": the broker, for status lines.
    std::string Where() const;
};

// Why the settings cannot be used, as one line for the user, or nullopt when they can.
std::optional<std::string> MqttSettingsProblem(const MqttSettings& settings);

// The password in VELKOR24_MQTT_PASSWORD, or the empty text when it is not set.
std::string MqttPasswordFromEnvironment();

} // namespace velkor
