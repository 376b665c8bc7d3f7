/*
 * Checks MQTT settings before use and gives the first problem as one line for the user, in the
 * order host, port, endpoint syntax, topic prefix, then user and password. It also formats the
 * broker's address and reads the password from the environment. None of these messages includes
 * the password.
 */
#include "share/MqttSettings.h"

#include "live/Endpoint.h"

#include <mosquitto.h>

#include <algorithm>
#include <cstdlib>

namespace velkor {
namespace {

// Topics are at most 65535 bytes; a prefix leaves room for "/channel/83" and then some.
constexpr std::size_t kMaxPrefixLength = 200;
constexpr std::size_t kMaxUserLength = 200;

bool IsValidUtf8(const std::string& text) {
    return mosquitto_validate_utf8(text.c_str(), static_cast<int>(text.size())) == MOSQ_ERR_SUCCESS;
}

bool HasControlCharacter(const std::string& text) {
    // Flags bytes 0 to 31 and 127; bytes from 128 up pass, so multi-byte UTF-8 is left to
    // IsValidUtf8.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::optional<std::string> PrefixProblem(const std::string& prefix) {
    if (prefix.empty())
        return "MQTT topic prefix must not be empty";
    if (prefix.size() > kMaxPrefixLength)
        return "MQTT topic prefix must be at most " + std::to_string(kMaxPrefixLength) + " bytes long";
    // A prefix holding MQTT wildcards could not name a topic to publish to.
    if (prefix.find_first_of("+#") != std::string::npos)
        return "MQTT topic prefix \"" + prefix + "\" must not hold \"+\" or \"#\" (they are wildcards)";
    // Topics are built as the prefix plus "/...", so a trailing slash would give an empty level
    // such as "velkor24//status".
    if (prefix.back() == '/')
        return "MQTT topic prefix \"" + prefix + "\" must not end with \"/\"";
    if (HasControlCharacter(prefix) || !IsValidUtf8(prefix))
        return "MQTT topic prefix must be UTF-8 text without control characters";
    return std::nullopt;
}

std::optional<std::string> UserProblem(const MqttSettings& settings) {
    // With no user, the settings pass only when there is no password either (anonymous).
    if (settings.user.empty())
        return settings.password.empty() ? std::nullopt
                                         : std::optional<std::string>("an MQTT password needs a user name");
    if (settings.user.size() > kMaxUserLength)
        return "MQTT user name must be at most " + std::to_string(kMaxUserLength) + " bytes long";
    if (HasControlCharacter(settings.user) || !IsValidUtf8(settings.user))
        return "MQTT user name must be UTF-8 text without control characters";
    if (HasControlCharacter(settings.password) || !IsValidUtf8(settings.password))
        return "MQTT password must be UTF-8 text without control characters";
    return std::nullopt;
}

} // namespace

std::string MqttSettings::Where() const {
    return Endpoint{host, port}.Text();
}

std::optional<std::string> MqttSettingsProblem(const MqttSettings& settings) {
    if (settings.host.empty())
        return "MQTT broker host must not be empty";
    // Port 0 is refused here, and a uint16_t cannot hold more than 65535, so the range in the
    // message is complete.
    if (settings.port == 0)
        return "MQTT broker port must be 1 to 65535";
    // The host follows the same rules as a modem's, so one reader checks both.
    const EndpointParse parsed = ParseEndpoint(settings.Where());
    if (!parsed.endpoint)
        return "MQTT broker: " + parsed.error;
    if (auto problem = PrefixProblem(settings.topicPrefix))
        return problem;
    return UserProblem(settings);
}

std::string MqttPasswordFromEnvironment() {
    const char* value = std::getenv(kMqttPasswordVariable);
    // An unset variable and a set but empty one both give the empty text, which UserProblem reads
    // as no password.
    return value != nullptr ? std::string(value) : std::string();
}

} // namespace velkor
