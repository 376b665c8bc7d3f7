/*
 * Builds the MQTT publisher's settings from the command line and the password variable, and checks
 * them before a run uses them.
 */
#include "MqttOptions.h"

#include "live/Endpoint.h"

namespace velkor::cli {

MqttSettings MqttSettingsOf(const DecodeOptions& options) {
    MqttSettings settings;
    // An absent or unparseable --mqtt leaves host and port as MqttSettings starts them.
    if (const EndpointParse parsed = ParseEndpoint(options.mqtt.value_or(std::string())); parsed.endpoint) {
        settings.host = parsed.endpoint->host;
        settings.port = parsed.endpoint->port;
    }
    settings.topicPrefix = options.mqttTopic;
    settings.user = options.mqttUser;
    settings.password = MqttPasswordFromEnvironment();
    return settings;
}

std::optional<std::string> MqttOptionsProblem(const DecodeOptions& options) {
    if (!options.mqtt)
        return std::nullopt;
    const MqttSettings settings = MqttSettingsOf(options);
    // A password with no user is refused before the general settings check. The message names the
    // variable, never its value.
    if (settings.user.empty() && !settings.password.empty())
        return std::string(kMqttPasswordVariable) + " is set, so --mqtt-user must name the broker's user";
    if (auto problem = MqttSettingsProblem(settings))
        return "--mqtt: " + *problem;
    return std::nullopt;
}

} // namespace velkor::cli
