#pragma once

#include "CommandLine.h"
#include "share/MqttSettings.h"

#include <optional>
#include <string>

namespace velkor::cli {

// The publisher's settings for --mqtt, --mqtt-topic and --mqtt-user, the password taken
// from VELKOR24_MQTT_PASSWORD. options.mqtt must be a checked HOST:PORT.
MqttSettings MqttSettingsOf(const DecodeOptions& options);

// Why the MQTT options cannot be used, in the command line's words, or nullopt (also
// without --mqtt). Never quotes the password.
std::optional<std::string> MqttOptionsProblem(const DecodeOptions& options);

} // namespace velkor::cli
